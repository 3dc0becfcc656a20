// Programs as collections of icons: a program or DLL opened shows one of its icon and pointer
// resources at a time, and Next and Previous go through them before they go on to other files.
// The program stays open while one of its resources is shown, so that the walk reads only the
// resource it steps to.
#include <cstdio>
#include <memory>

#include "app/app.h"
#include "exefile/exefile.h"
#include "program/images.h"

// The program shown, its listing and the resource shown; NULL when the file shown is none.
static std::unique_ptr<ExeFileSource> pexeShown;
static ExeListing exlShown;
static LONG iResourceShown = -1;

// Loads resource i of the listing into the image table; FALSE, the table as it was, when it
// shows nothing.
static BOOL LoadResource(ExeSource& src, ExeListing& listing, LONG i) {
    std::vector<uint8_t> bytes;
    std::string reason;

    if (!ReadExeResource(src, listing, (size_t)i, bytes, reason)) return FALSE;
    return LoadIconBuffer(bytes.data(), (ULONG)bytes.size(), listing.resources[i].kind != EXERES_CURSORGROUP) ==
           ICON_OK;
}

// From iFirst on, in steps of iStep, the first resource that shows; -1 when none does.
static LONG LoadFirstResource(ExeSource& src, ExeListing& listing, LONG iFirst, LONG iStep) {
    LONG i;

    for (i = iFirst; i >= 0 && i < (LONG)listing.resources.size(); i += iStep)
        if (LoadResource(src, listing, i)) return i;
    return -1;
}

PROGRAMOPEN OpenProgramFile(PCSZ pszPath, BOOL fLastResource, std::string& why) {
    auto psrc = std::make_unique<ExeFileSource>(pszPath);
    ExeListing listing;
    LONG iShown;

    if (!psrc->Opened()) return PROGRAM_NONE;
    ListExeResources(*psrc, listing);
    if (listing.format == EXEFORMAT_NONE) return PROGRAM_NONE;
    if (listing.status == EXE_DAMAGED) {
        why = "is a damaged program (" + listing.reason + ")";
        return PROGRAM_FAILED;
    }
    if (listing.resources.empty()) {
        why = "holds no icon or pointer";
        return PROGRAM_FAILED;
    }
    iShown = fLastResource ? LoadFirstResource(*psrc, listing, (LONG)listing.resources.size() - 1, -1)
                           : LoadFirstResource(*psrc, listing, 0, 1);
    if (iShown < 0) {
        why = "holds no icon or pointer that can be shown";
        return PROGRAM_FAILED;
    }
    pexeShown = std::move(psrc);
    exlShown = std::move(listing);
    iResourceShown = iShown;
    return PROGRAM_SHOWN;
}

void ForgetProgram(void) {
    pexeShown.reset();
    exlShown = ExeListing();
    iResourceShown = -1;
}

BOOL StepResource(LONG iStep) {
    LONG iShown;

    if (!pexeShown) return FALSE;
    // Each step is one reading, and costs what the resources it reads cost.
    exlShown.cbRead = 0;
    iShown = LoadFirstResource(*pexeShown, exlShown, iResourceShown + iStep, iStep);
    if (iShown < 0) return FALSE;
    iResourceShown = iShown;
    return TRUE;
}

// The word for the kind of the resource shown: an OS/2 resource holds an icon or a pointer, and
// its first image says which.
static PCSZ ShownResourceType(const ExeResource& resource) {
    if (resource.kind == EXERES_POINTER && cImages > 0 && aImages[0].info.type != IMAGETYPE_POINTER &&
        aImages[0].info.type != IMAGETYPE_COLORPOINTER && aImages[0].info.type != IMAGETYPE_WINCURSOR)
        return "icon";
    return ExeResourceTypeName(resource.kind);
}

BOOL QueryResourceText(PSZ pszText, ULONG cbText) {
    if (!pexeShown || iResourceShown < 0) return FALSE;
    const ExeResource& resource = exlShown.resources[iResourceShown];
    snprintf(pszText, cbText, "%s %s (%ld of %ld)", ShownResourceType(resource), ExeResourceIdText(resource).c_str(),
             (long)iResourceShown + 1, (long)exlShown.resources.size());
    return TRUE;
}

std::string QueryResourceFileTag(void) {
    if (!pexeShown || iResourceShown < 0) return "";
    const ExeResource& resource = exlShown.resources[iResourceShown];
    std::string tag = std::string("-") + ShownResourceType(resource) + "-" + ExeResourceIdText(resource);
    // A resource's name string may hold bytes that cannot stand in a file name.
    for (char& ch : tag)
        if (ch == '/' || ch == '\\' || ch == ':' || ch == ' ' || static_cast<unsigned char>(ch) < 0x20) ch = '_';
    return tag;
}

PCSZ ProgramFormatName(void) { return pexeShown ? ExeFormatName(exlShown.format) : ""; }
