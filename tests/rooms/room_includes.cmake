# cmake -DCXX=<compiler> -DFLAGS=<room_flags.cmake> -DWORK=<folder> -P room_includes.cmake
#
# Each case is a room, a header and whether a file of that room may include it, and optionally a
# name the file then uses: whether the header shows that name to the room. A header the room may
# see must compile, so that a header that fails to is known to fail because the room cannot reach
# it, not because the probe is broken; likewise a name is shown once where it compiles.
include(${FLAGS})

set(cases
  # The platform's rooms see the public headers and the rooms below them, never the program.
  "tarvelo_gpi          os2.h                  compiles"
  "tarvelo_gpi          gpi/gpi_internal.h     compiles"
  "tarvelo_gpi          iconfile/iconfile.h    fails"
  "tarvelo_gpi          win/window.h           fails"
  "tarvelo_gpi          host/window_host.h     fails"
  "tarvelo_dos          common/handle_table.h  compiles"
  "tarvelo_dos          gpi/gpi_internal.h     fails"
  "tarvelo_dos          iconfile/iconfile.h    fails"
  "tarvelo_dos          hostfile/replace_file.h compiles"
  # Replacing host files is POSIX alone: no program interface, nothing of the program's.
  "tarvelo_hostfile     hostfile/replace_file.h compiles"
  "tarvelo_hostfile     os2.h                  fails"
  "tarvelo_hostfile     dos/drive_table.h      fails"
  "tarvelo_host         gpi/desktop.h          compiles"
  "tarvelo_host         iconfile/iconfile.h    fails"
  "tarvelo_win          gpi/gpi_internal.h     compiles"
  "tarvelo_win          win/window.h           compiles"
  "tarvelo_win          <QWidget>              compiles"
  "tarvelo_win          iconfile/iconfile.h    fails"
  "tarvelo_win          app/app.h              fails"
  # The program's rooms see the public platform headers only, and the program's rooms below them.
  "tarvelo_program      os2.h                  compiles"
  "tarvelo_program      app/app.h              fails"
  "tarvelo_program      program/images.h       compiles cImages"
  "tarvelo_iconfile     iconfile/iconfile.h    compiles"
  "tarvelo_iconfile     gpi/gpi_internal.h     fails"
  "tarvelo_iconfile     dos/drive_table.h      fails"
  "tarvelo_iconfile     construct/construct.h  fails"
  "tarvelo_iconfile     program/handles.h      fails"
  "tarvelo_iconfile     program/images.h       fails"
  # The writer mirrors the decoder: it reads through it, and the decoder never sees it.
  "tarvelo_iconfile     iconwrite/iconwrite.h  fails"
  "tarvelo_iconwrite    iconwrite/iconwrite.h  compiles"
  "tarvelo_iconwrite    iconfile/iconfile.h    compiles"
  "tarvelo_iconwrite    gpi/gpi_internal.h     fails"
  "tarvelo_iconwrite    program/images.h       fails"
  "tarvelo_iconwrite    win/window.h           fails"
  "tarvelo-make         iconwrite/iconwrite.h  compiles"
  "tarvelo-make         iconfile/iconfile.h    fails    cImages"
  "tarvelo-make         app/app.h              fails"
  "tarvelo_iconfile     exefile/exefile.h      fails"
  # The program reader sees the public platform headers only, never the decoder it feeds.
  "tarvelo_exefile      os2.h                  compiles"
  "tarvelo_exefile      exefile/exefile.h      compiles"
  "tarvelo_exefile      iconfile/iconfile.h    fails"
  "tarvelo_exefile      dos/drive_table.h      fails"
  "tarvelo_exefile      program/images.h       fails"
  "tarvelo_construct    iconfile/iconfile.h    compiles"
  "tarvelo_construct    program/handles.h      compiles"
  "tarvelo_construct    resources/ids.h        compiles"
  "tarvelo_construct    app/app.h              fails"
  "tarvelo_construct    opendlg/opendlg.h      fails"
  "tarvelo_opendlg      program/handles.h      compiles"
  "tarvelo_opendlg      app/app.h              fails"
  "tarvelo_opendlg      construct/construct.h  fails"
  "tarvelo_opendlg      win/window.h           fails"
  "tarvelo_app          construct/construct.h  compiles"
  "tarvelo_app          opendlg/opendlg.h      compiles"
  "tarvelo_app          iconfile/iconfile.h    compiles"
  "tarvelo_app          iconwrite/iconwrite.h  compiles"
  "tarvelo_app          exefile/exefile.h      compiles"
  "tarvelo_app          win/window.h           fails"
  # The viewer writes files through the platform's call and encodes PNG with the tools' encoder,
  # never through a tool's room or the host's files.
  "tarvelo_app          pngencode/png_encode.h compiles"
  "tarvelo_app          common/read_input.h    fails"
  "tarvelo_app          hostfile/replace_file.h fails"
  "tarvelo_app          <QWidget>              fails"
  # The command-line front ends and what they share see the loader, never windows.
  "tarvelo_tools_common iconfile/iconfile.h    compiles"
  "tarvelo_tools_common hostfile/replace_file.h compiles"
  "tarvelo_tools_common pngencode/png_encode.h compiles"
  "tarvelo_tools_common common/read_input.h    compiles"
  "tarvelo_tools_common iconfile/iconfile.h    compiles MAX_IMAGES"
  "tarvelo_tools_common iconfile/iconfile.h    fails    cImages"
  "tarvelo_tools_common program/images.h       fails"
  "tarvelo-export       iconfile/iconfile.h    fails    cImages"
  "tarvelo-export       iconfile/iconfile.h    fails    hab"
  "tarvelo-export       program/handles.h      fails"
  "tarvelo_tools_common app/app.h              fails"
  "tarvelo_tools_common win/window.h           fails"
  "tarvelo_thumbnail    iconfile/iconfile.h    compiles"
  "tarvelo_thumbnail    iconfile/iconfile.h    fails    aImages"
  "tarvelo_thumbnail    app/app.h              fails"
  "tarvelo_thumbnail    <QWidget>              fails"
  # The modules that other programs load see the decoder, never a tool's, the viewer's rooms or
  # each other's toolkit.
  "tarvelo_pixbufloader iconfile/iconfile.h    compiles"
  "tarvelo_pixbufloader tarvelo-thumbnailer/thumbnail.h fails"
  "tarvelo_pixbufloader <gdk-pixbuf/gdk-pixbuf.h> compiles"
  "tarvelo_pixbufloader app/app.h              fails"
  "tarvelo_pixbufloader program/images.h       fails"
  "tarvelo_pixbufloader <QImage>               fails"
  "tarvelo_qt_imageformat qt/os2ico_handler.h  compiles"
  "tarvelo_qt_imageformat iconfile/iconfile.h  compiles"
  "tarvelo_qt_imageformat win/window.h         fails"
  "tarvelo_qt_imageformat app/app.h            fails"
  "tarvelo_qt_imageformat program/images.h     fails"
  "tarvelo_qt_imageformat <gdk-pixbuf/gdk-pixbuf.h> fails"
)

file(MAKE_DIRECTORY ${WORK})
set(wrong "")
set(checked 0)
foreach(case ${cases})
  string(REGEX MATCHALL "[^ ]+" fields "${case}")
  list(GET fields 0 room)
  list(GET fields 1 header)
  list(GET fields 2 expected)
  set(name "")
  list(LENGTH fields cFields)
  if(cFields GREATER 3)
    list(GET fields 3 name)
  endif()
  # Rooms that this build leaves out (the window system without Qt) have no flags.
  if(NOT DEFINED ${room}_INCLUDES)
    continue()
  endif()
  if(NOT header MATCHES "^<")
    set(header "\"${header}\"")
  endif()
  string(MAKE_C_IDENTIFIER "${room}_${header}_${name}" probe)
  set(body "")
  if(name)
    set(body "static const auto kNamed = sizeof(${name});\n")
  endif()
  file(WRITE ${WORK}/${probe}.cpp "#include ${header}\n${body}")
  list(TRANSFORM ${room}_INCLUDES PREPEND "-I" OUTPUT_VARIABLE includes)
  list(TRANSFORM ${room}_DEFINITIONS PREPEND "-D" OUTPUT_VARIABLE definitions)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fPIC -fsyntax-only ${includes} ${definitions} ${WORK}/${probe}.cpp
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
  if(status EQUAL 0)
    set(result compiles)
  else()
    set(result fails)
  endif()
  if(NOT result STREQUAL expected)
    string(APPEND wrong "  ${room} including ${header} ${name} ${result}, expected: ${expected}\n${errors}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no room was checked: ${FLAGS} names none")
endif()
if(wrong)
  message(FATAL_ERROR "includes across the rooms:\n${wrong}")
endif()
message(STATUS "${checked} includes checked")
