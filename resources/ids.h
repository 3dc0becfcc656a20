// Resource, command and control ids shared by the program and its resource sources.
#ifndef TARVELO_RESOURCES_IDS_H
#define TARVELO_RESOURCES_IDS_H

#define ID_WINDOW 1

#define IDM_FILE 1
#define IDM_OPEN 257
#define IDM_EXIT 258
#define IDM_NEXTFILE 259
#define IDM_PREVFILE 260
#define IDM_CLEARRECENT 261
#define IDM_EXPORT 262
#define IDM_SAVEAS 263
// The recent files, most recent first: eight consecutive commands.
#define IDM_RECENT1 264
#define CRECENTMAX 8

#define IDM_EDIT 3
#define IDM_COPY 769

// The View menu: what the images are composed over. The four commands are consecutive.
#define IDM_VIEW 2
#define IDM_WHITE 513
#define IDM_GREY 514
#define IDM_BLACK 515
#define IDM_CHECKERBOARD 516
// The zoom of the main window.
#define IDM_ZOOMIN 517
#define IDM_ZOOMOUT 518
#define IDM_ACTUALSIZE 519
#define IDM_ACTUALPIXELS 530  // one device pixel per pel
#define IDM_HOTSPOTS 520
#define IDM_PROPERTIES 521
#define IDM_FIT 522
#define IDM_STATUSLINE 523

// The Help menu.
#define IDM_HELP 4
#define IDM_KEYS 1025
#define IDM_ABOUT 1026

#define IDD_OPEN 1150
#define IDC_PATH 1151
#define IDC_VOLUME 1152
#define IDC_FREE 1153
#define IDC_FILECOUNT 1154
#define IDC_DRIVES 1155
#define IDC_DIRS 1156
#define IDC_FILES 1157

#define IDD_CONSTRUCTION 1160
#define IDC_CONSTRUCTIONTEXT 1161

// The properties of the selected image.
#define IDD_PROPERTIES 1180
#define IDC_PROPFILE 1181
#define IDC_PROPFORMAT 1182
#define IDC_PROPINDEX 1183
#define IDC_PROPTYPE 1184
#define IDC_PROPSIZE 1185
#define IDC_PROPDEPTH 1186
#define IDC_PROPHOTSPOT 1187
#define IDC_PROPDISPLAY 1188
#define IDC_PROPPELS 1189

// Help: the keys and mouse actions, and what the program is.
#define IDD_KEYS 1190
#define IDC_KEYSTEXT 1191
#define IDC_KEYSACTIONS 1192
#define IDD_ABOUT 1195
#define IDC_ABOUTTEXT 1196

// Export Image: a folder and a name for the PNG file. The folder is chosen with the Open dialog's
// controls, which keep its ids (IDC_PATH, IDC_FREE, IDC_DRIVES, IDC_DIRS).
#define IDD_EXPORT 1200
#define IDC_EXPORTNAME 1204
#define IDC_EXPORTSTATUS 1205

// Save As: the Export Image dialog's controls, and the format the file is written in.
#define IDD_SAVEAS 1220
#define IDC_SAVEFORMAT 1221

// The question whether Export Image or Save As replaces a file that is there.
#define IDD_CONFIRMREPLACE 1230

// The status line under the images (a control of the client).
#define IDC_STATUSLINE 1210

// The message box that says why a chosen file shows nothing.
#define IDD_OPENFAILURE 1170

#endif
