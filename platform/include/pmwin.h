// Window manager: queue, windows, frames, menus, dialogs, controls, pointers and painting.
#ifndef TARVELO_PMWIN_H
#define TARVELO_PMWIN_H

#include <vector>

#include "os2def.h"
#include "pmgpi.h"

// Special window handles.
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// Queue message.
typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG;
typedef QMSG* PQMSG;

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_HITTEST 0x000C
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_QUERYDLGCODE 0x003A
#define WM_UPDATEFRAME 0x0042  // to a frame: lay out its frame controls again (mp1 = FCF_* changed)
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
#define WM_FOCUSCHANGE 0x0045
#define WM_ERASEBACKGROUND 0x004F
#define WM_PRESPARAMCHANGED 0x005E
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
#define WM_USER 0x1000

// WM_COMMAND sources (low word of mp2).
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// WM_SYSCOMMAND commands.
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_RESTORE 0x8008

// Keyboard flags of WM_CHAR (low word of mp1).
#define KC_NONE 0x0000
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

// Virtual keys (high word of mp2 of WM_CHAR).
#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// Window styles.
#define WS_VISIBLE 0x80000000L
#define WS_DISABLED 0x40000000L
#define WS_CLIPCHILDREN 0x20000000L
#define WS_CLIPSIBLINGS 0x10000000L
#define WS_PARENTCLIP 0x08000000L
#define WS_SAVEBITS 0x04000000L
#define WS_SYNCPAINT 0x02000000L
#define WS_MINIMIZED 0x01000000L
#define WS_MAXIMIZED 0x00800000L
#define WS_ANIMATE 0x00400000L
#define WS_GROUP 0x00010000L
#define WS_TABSTOP 0x00020000L
#define WS_MULTISELECT 0x00040000L

// Class styles.
#define CS_MOVENOTIFY 0x00000001L
#define CS_SIZEREDRAW 0x00000004L
#define CS_HITTEST 0x00000008L
#define CS_PUBLIC 0x00000010L
#define CS_FRAME 0x00000020L
#define CS_CLIPCHILDREN 0x20000000L
#define CS_CLIPSIBLINGS 0x10000000L
#define CS_PARENTCLIP 0x08000000L
#define CS_SAVEBITS 0x04000000L
#define CS_SYNCPAINT 0x02000000L

// Frame creation flags.
#define FCF_TITLEBAR 0x00000001L
#define FCF_SYSMENU 0x00000002L
#define FCF_MENU 0x00000004L
#define FCF_SIZEBORDER 0x00000008L
#define FCF_MINBUTTON 0x00000010L
#define FCF_MAXBUTTON 0x00000020L
#define FCF_MINMAX 0x00000030L
#define FCF_VERTSCROLL 0x00000040L
#define FCF_HORZSCROLL 0x00000080L
#define FCF_DLGBORDER 0x00000100L
#define FCF_BORDER 0x00000200L
#define FCF_SHELLPOSITION 0x00000400L
#define FCF_TASKLIST 0x00000800L
#define FCF_NOBYTEALIGN 0x00001000L
#define FCF_NOMOVEWITHOWNER 0x00002000L
#define FCF_ICON 0x00004000L
#define FCF_ACCELTABLE 0x00008000L

// Frame styles.
#define FS_ICON 0x00000001L
#define FS_ACCELTABLE 0x00000002L
#define FS_SHELLPOSITION 0x00000004L
#define FS_TASKLIST 0x00000008L
#define FS_NOBYTEALIGN 0x00000010L
#define FS_NOMOVEWITHOWNER 0x00000020L
#define FS_SYSMODAL 0x00000040L
#define FS_DLGBORDER 0x00000080L
#define FS_BORDER 0x00000100L
#define FS_SCREENALIGN 0x00000200L
#define FS_MOUSEALIGN 0x00000400L
#define FS_SIZEBORDER 0x00000800L

// Frame control ids.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// Predefined window classes.
#define WC_FRAME ((PSZ)(uintptr_t)0xffff0001UL)
#define WC_COMBOBOX ((PSZ)(uintptr_t)0xffff0002UL)
#define WC_BUTTON ((PSZ)(uintptr_t)0xffff0003UL)
#define WC_MENU ((PSZ)(uintptr_t)0xffff0004UL)
#define WC_STATIC ((PSZ)(uintptr_t)0xffff0005UL)
#define WC_ENTRYFIELD ((PSZ)(uintptr_t)0xffff0006UL)
#define WC_LISTBOX ((PSZ)(uintptr_t)0xffff0007UL)
#define WC_SCROLLBAR ((PSZ)(uintptr_t)0xffff0008UL)
#define WC_TITLEBAR ((PSZ)(uintptr_t)0xffff0009UL)
#define WC_MLE ((PSZ)(uintptr_t)0xffff000AUL)
#define WC_SPINBUTTON ((PSZ)(uintptr_t)0xffff0020UL)
#define WC_CONTAINER ((PSZ)(uintptr_t)0xffff0025UL)
#define WC_SLIDER ((PSZ)(uintptr_t)0xffff0026UL)
#define WC_VALUESET ((PSZ)(uintptr_t)0xffff0027UL)
#define WC_NOTEBOOK ((PSZ)(uintptr_t)0xffff0028UL)

// Static control styles.
#define SS_TEXT 0x0001L
#define SS_GROUPBOX 0x0002L
#define SS_ICON 0x0003L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME 0x000AL

// Text drawing flags.
#define DT_LEFT 0x00000000L
#define DT_QUERYEXTENT 0x00000002L
#define DT_UNDERSCORE 0x00000010L
#define DT_STRIKEOUT 0x00000020L
#define DT_TEXTATTRS 0x00000040L
#define DT_EXTERNALLEADING 0x00000080L
#define DT_CENTER 0x00000100L
#define DT_RIGHT 0x00000200L
#define DT_TOP 0x00000000L
#define DT_VCENTER 0x00000400L
#define DT_BOTTOM 0x00000800L
#define DT_HALFTONE 0x00001000L
#define DT_MNEMONIC 0x00002000L
#define DT_WORDBREAK 0x00004000L
#define DT_ERASERECT 0x00008000L

// Button styles and notifications.
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_USERBUTTON 7L
#define BS_HELP 0x0100L
#define BS_SYSCOMMAND 0x0200L
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L
#define BS_NOBORDER 0x1000L
#define BS_NOCURSORSELECT 0x2000L
#define BS_AUTOSIZE 0x4000L
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// List box styles, messages and notifications.
#define LS_MULTIPLESEL 0x00000001L
#define LS_OWNERDRAW 0x00000002L
#define LS_NOADJUSTPOS 0x00000004L
#define LS_HORZSCROLL 0x00000008L
#define LS_EXTENDEDSEL 0x00000010L

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// Combo box styles and notifications.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0004L
#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// Scroll bar styles, messages and the commands of WM_HSCROLL and WM_VSCROLL (high word of mp2;
// the low word is the slider position, mp1 the bar's id). A mouse wheel sends SB_LINEUP and
// SB_LINEDOWN to the window under the pointer: WM_VSCROLL, or WM_HSCROLL for a sideways wheel or
// with Shift held.
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

#define SBM_SETSCROLLBAR 0x01A0  // mp1 = position, mp2 = MPFROM2SHORT(first, last)
#define SBM_SETPOS 0x01A1        // mp1 = position
#define SBM_QUERYPOS 0x01A2
#define SBM_QUERYRANGE 0x01A3
#define SBM_SETTHUMBSIZE 0x01A6  // mp1 = MPFROM2SHORT(visible, total)

#define SB_LINEUP 1
#define SB_LINEDOWN 2
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// Dialog ids and item enumeration.
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xffff

#define EDI_FIRSTTABITEM 0
#define EDI_LASTTABITEM 1
#define EDI_NEXTTABITEM 2
#define EDI_PREVTABITEM 3
#define EDI_FIRSTGROUPITEM 4
#define EDI_LASTGROUPITEM 5
#define EDI_NEXTGROUPITEM 6
#define EDI_PREVGROUPITEM 7

// Window positioning.
#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

typedef struct _SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
} SWP;
typedef SWP* PSWP;

// WinQueryWindow relations.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5

// Window words.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)

// WinQueryPresParam options.
#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008
#define QPF_VALIDFLAGS 0x000F

// WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS (mp1 = PWNDPARAMS).
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

typedef struct _WNDPARAMS {
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
} WNDPARAMS;
typedef WNDPARAMS* PWNDPARAMS;

// mp2 of WM_CREATE; mp1 is the control data.
typedef struct _CREATESTRUCT {
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
} CREATESTRUCT;
typedef CREATESTRUCT* PCREATESTRUCT;

// Control data of WC_FRAME windows made with WinCreateWindow (dialog frames).
typedef struct _FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    USHORT hmodResources;
    USHORT idResources;
} FRAMECDATA;
typedef FRAMECDATA* PFRAMECDATA;

// System pointers.
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ILLEGAL 18

// Presentation parameters.
#define PP_FOREGROUNDCOLOR 1L
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_FONTNAMESIZE 15L

#pragma pack(push, 1)
typedef struct _PARAM {
    ULONG id;
    ULONG cb;
    BYTE ab[1];
} PARAM;
typedef PARAM* PPARAM;

typedef struct _PRESPARAMS {
    ULONG cb;
    PARAM aparam[1];
} PRESPARAMS;
typedef PRESPARAMS* PPRESPARAMS;

// Binary dialog templates (RT_DIALOG resources).
typedef struct _DLGTITEM {
    USHORT fsItemStatus;
    USHORT cChildren;
    USHORT cchClassName;
    USHORT offClassName;
    USHORT cchText;
    USHORT offText;
    ULONG flStyle;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    USHORT id;
    USHORT offPresParams;
    USHORT offCtlData;
} DLGTITEM;
typedef DLGTITEM* PDLGTITEM;

typedef struct _DLGTEMPLATE {
    USHORT cbTemplate;
    USHORT type;
    USHORT codepage;
    USHORT offadlgti;
    USHORT fsTemplateStatus;
    USHORT iItemFocus;
    USHORT coffPresParams;
    DLGTITEM adlgti[1];
} DLGTEMPLATE;
typedef DLGTEMPLATE* PDLGTEMPLATE;
#pragma pack(pop)

static_assert(sizeof(DLGTITEM) == 30, "dialog template item");

// Menu item styles and attributes.
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIA_DISABLED 0x4000
#define MIA_CHECKED 0x2000

// Menu messages. For those that name an item, mp1 is MPFROM2SHORT(item id, TRUE to search the
// submenus too). Each submenu is a menu window of its own, whose handle MM_QUERYITEM gives.
#define MM_INSERTITEM 0x0180          // mp1 PMENUITEM, mp2 the text; returns the position or MIT_ERROR
#define MM_DELETEITEM 0x0181          // returns the number of items left in the menu
#define MM_QUERYITEM 0x0182           // mp2 PMENUITEM, filled in; returns TRUE when the item is there
#define MM_QUERYITEMCOUNT 0x0184      // returns the number of items of the menu itself
#define MM_QUERYITEMTEXT 0x018B       // mp1 MPFROM2SHORT(id, cchMax), mp2 the buffer; returns the length
#define MM_ITEMPOSITIONFROMID 0x018F  // mp1 MPFROM2SHORT(id, FALSE); returns the position or MIT_NONE
#define MM_SETITEMATTR 0x0192
#define MM_QUERYITEMATTR 0x0193

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_ERROR (-1)

typedef struct _MENUITEM {
    SHORT iPosition;  // MIT_END: after the last item
    USHORT afStyle;   // MIS_*
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;  // the submenu's window, or NULLHANDLE
    ULONG hItem;
} MENUITEM;
typedef MENUITEM* PMENUITEM;

// Direct manipulation: files dragged from another program (a file manager) onto a window. While
// they are over it the window gets DM_DRAGOVER and answers DOR_DROP to take them (the default is
// DOR_NEVERDROP); when they are dropped it gets DM_DROP, sent, with mp1 a PDRAGFILES that is valid
// during the message only. Each entry is one URI as the other program gave it ("file:///...").
#define DM_DRAGOVER 0x032E
#define DM_DROP 0x032F
#define DOR_NODROP 0x0000
#define DOR_DROP 0x0001
#define DOR_NEVERDROP 0x0002

typedef struct _DRAGFILES {
    ULONG cFiles;
    PCSZ* apszUris;
} DRAGFILES;
typedef DRAGFILES* PDRAGFILES;

// Accelerator tables (RT_ACCELTABLE resources): USHORT cAccel, USHORT codepage, then cAccel
// entries of USHORT fs, key and cmd. The key is a character (AF_CHAR) or a VK_* (AF_VIRTUALKEY).
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

// WinMessageBox styles and results.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_YESNO 0x0004
#define MB_NOICON 0x0000
#define MB_WARNING 0x0020
#define MB_ERROR 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_APPLMODAL 0x0000
#define MB_MOVEABLE 0x4000
#define MBID_OK 1
#define MBID_YES 6
#define MBID_NO 7
#define MBID_ERROR 0xFFFF

// WinQuerySysValue.
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXFULLSCREEN 26  // the desktop's work area: the screen less its panels
#define SV_CYFULLSCREEN 27
#define SV_CXVSCROLL 28  // the width of a vertical scroll bar
#define SV_CYHSCROLL 29  // the height of a horizontal scroll bar

// WinDrawBitmap flags.
#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008

// Queue.
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
// The anchor block of the process's window work, for code that draws without one of its own;
// NULLHANDLE before WinInitialize.
HAB WinQueryAnchorBlock(HWND hwnd);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Windows.
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG styleClient, HMODULE hmod, ULONG idResources, PHWND phwndClient);
// The rectangle that the frame's client (fClient TRUE), or a dialog's controls, have inside a
// frame rectangle: less the window manager's decoration and the menu bar; with fClient FALSE the
// frame rectangle around a client rectangle.
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);

// The window icon of FCF_ICON comes from the RT_POINTER resource through the decoder the program
// registers (not a call of the home system, whose frames read icons themselves). Without one,
// frames have no icon. Each picture is cx x cy pels of R, G, B, A bytes, top row first, not
// premultiplied.
typedef struct _ICONPICTURE {
    LONG cx;
    LONG cy;
    std::vector<BYTE> abRgba;
} ICONPICTURE;
typedef void (*PFNICONDECODER)(const BYTE* pb, ULONG cb, std::vector<ICONPICTURE>& pictures);
void WinSetIconDecoder(PFNICONDECODER pfnDecoder);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryWindow(HWND hwnd, LONG lCode);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Dialogs.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// A modal box of the text, with the caption as its title and an OK button (MB_OK) or Yes and No
// buttons (MB_YESNO, the only other button style offered). Enter presses the focused button, at
// first the default one: the first, or the second with MB_DEFBUTTON2. Escape and closing the box
// answer the way that does nothing: MBID_OK, or MBID_NO for a question. MBID_ERROR when it could
// not be shown.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);
// The controls of the dialog template in the cbTemplate bytes at pTemplate, made as WinDlgBox makes
// them, on hwnd: the frame item's presentation parameters are set on hwnd, then each control becomes
// a child of hwnd, owned by it, in template order from the top down. FALSE, with nothing done, when
// the template cannot be read.
BOOL WinCreateDlgItems(HWND hwnd, PVOID pTemplate, ULONG cbTemplate);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);

// Menus: the check mark of an item, searched for in the submenus too.
BOOL WinCheckMenuItem(HWND hwndMenu, USHORT id, BOOL fCheck);
BOOL WinIsMenuItemChecked(HWND hwndMenu, USHORT id);

// Greys or enables a menu item, searched for in the submenus too (a macro on the home system).
inline BOOL WinEnableMenuItem(HWND hwndMenu, USHORT id, BOOL fEnable) {
    return WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                      MPFROM2SHORT(MIA_DISABLED, fEnable ? 0 : MIA_DISABLED)) != 0;
}
inline BOOL WinIsMenuItemEnabled(HWND hwndMenu, USHORT id) {
    return WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED)) == 0;
}

// The state of a modifier key (VK_SHIFT, VK_CTRL, VK_ALT) as it was at the input last taken from
// the window system: 0x8000 set while it is down.
LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);

// The warning sound, as when a command has nothing to do (WA_WARNING, WA_NOTE or WA_ERROR).
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// Screen readers. A window of a program class that shows items of its own (pictures, cells)
// describes them when asked: WM_QUERYACCITEM with mp1 = ACCITEM_WINDOW asks for the window's
// name and item count, with mp1 = an item's index for that item, mp2 = the ACCITEM to fill; the
// window returns TRUE when it filled it. Windows that answer FALSE (WinDefWindowProc) have no
// items. WinAccItemsChanged tells the screen reader that the items or the selection changed;
// while the window has the focus, the reader's focus is on its selected item.
#define WM_QUERYACCITEM 0x0F10
#define ACCITEM_WINDOW (-1L)
#define CCHACCNAMEMAX 256
typedef struct _ACCITEM {
    LONG cItems;     // ACCITEM_WINDOW: how many items it has
    RECTL rcl;       // an item: where it shows, window coordinates
    BOOL fSelected;  // an item: selected
    CHAR szName[CCHACCNAMEMAX];
} ACCITEM;
typedef ACCITEM* PACCITEM;
BOOL WinAccItemsChanged(HWND hwnd);

// The clipboard, opened for the program between WinOpenClipbrd and WinCloseClipbrd.
// WinSetClipbrdData with CF_PICTURE takes a PICTURE, copied: pels with their transparency, which
// other programs paste as an image with an alpha channel. rgfFmtInfo is 0.
#define CF_PICTURE 0x0100
typedef struct _PICTURE {
    LONG cx;
    LONG cy;
    const BYTE* pbRgba;  // cx x cy pels of R, G, B, A bytes, top row first, not premultiplied
} PICTURE;
typedef PICTURE* PPICTURE;
BOOL WinOpenClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
BOOL WinSetClipbrdData(HAB hab, PVOID pData, ULONG fmt, ULONG rgfFmtInfo);
BOOL WinCloseClipbrd(HAB hab);

// Pointers.
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
HPOINTER WinQueryPointer(HWND hwndDesktop);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);

// Painting.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack, ULONG fl);
BOOL WinPtInRect(HAB hab, PRECTL prcl, PPOINTL pptl);

#endif
