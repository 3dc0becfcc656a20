// The directory and file lists of the Open dialog, read from the current directory.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "opendlg/opendlg.h"

#define CFINDRECORDS 71
#define CBFINDBUF (CFINDRECORDS * 286)  // 20306: 71 records with 255-character names
#define ATTR_DIRSEARCH (MUST_HAVE_DIRECTORY | FILE_DIRECTORY)
#define ATTR_FILESEARCH FILE_NORMAL
#define CBFINDFIXED offsetof(FILEFINDBUF3, achName)

typedef BOOL (*PFNLISTED)(ULONG attrFile, PCSZ pszName);

// Icon, pointer and cursor files, and the programs and DLLs that hold icons and pointers.
static const CHAR* const apszExtensions[] = {".ptr", ".ico", ".cur", ".exe", ".dll", ".drv"};

static BOOL IsListedDir(ULONG attrFile, PCSZ pszName) {
    return (attrFile & FILE_DIRECTORY) && strcmp(pszName, ".") != 0;
}

static CHAR LowerAscii(CHAR ch) { return (ch >= 'A' && ch <= 'Z') ? (CHAR)(ch + ('a' - 'A')) : ch; }

// Five characters with the terminator: a name that ends early differs at its terminator, so
// nothing behind it is read.
static BOOL IsExtension(PCSZ pszDot, PCSZ pszExt) {
    int i;

    for (i = 0; i < 5; i++) {
        if (LowerAscii(pszDot[i]) != pszExt[i]) return FALSE;
    }
    return TRUE;
}

// The name's last extension is exactly one of the table's, in any mix of ASCII letter case.
static BOOL IsListedFile(ULONG attrFile, PCSZ pszName) {
    PCSZ pszDot;
    size_t k;

    if (attrFile & FILE_DIRECTORY) return FALSE;
    pszDot = strrchr(pszName, '.');
    if (!pszDot) return FALSE;
    for (k = 0; k < sizeof(apszExtensions) / sizeof(apszExtensions[0]); k++) {
        if (IsExtension(pszDot, apszExtensions[k])) return TRUE;
    }
    return FALSE;
}

// Walks one batch of records and inserts the wanted names. The chain is followed only while
// each record and its terminated name lie inside the bytes of the buffer.
static LONG ListBatch(const BYTE* pbFind, ULONG cFound, PFNLISTED pfnListed, HWND hwndList) {
    FILEFINDBUF3 ffb;
    ULONG offRecord = 0, iRecord;
    LONG cListed = 0;
    size_t cbNameMax;
    PCSZ pszName;

    for (iRecord = 0; iRecord < cFound; iRecord++) {
        if (offRecord > CBFINDBUF - CBFINDFIXED - 1) break;
        memcpy(&ffb, pbFind + offRecord, CBFINDFIXED);
        pszName = (PCSZ)pbFind + offRecord + CBFINDFIXED;
        cbNameMax = CBFINDBUF - offRecord - CBFINDFIXED;
        if (cbNameMax > CCHMAXPATHCOMP) cbNameMax = CCHMAXPATHCOMP;
        if (strnlen(pszName, cbNameMax) == cbNameMax) break;
        if (pfnListed(ffb.attrFile, pszName)) {
            WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(pszName));
            cListed++;
        }
        if (ffb.oNextEntryOffset == 0 || ffb.oNextEntryOffset > CBFINDBUF - offRecord) break;
        offRecord += ffb.oNextEntryOffset;
    }
    return cListed;
}

// One search of the current directory, inserting the wanted names into hwndList. Returns FALSE
// when DosFindFirst failed with anything but ERROR_NO_MORE_FILES; *pcListed is the number of
// names inserted. The finished search is left open in *phdir (HDIR_CREATE when there is none)
// for the caller to close, so that a search of the same directory started meanwhile can share
// its reading of the directory.
static BOOL ListSearch(PBYTE pbFind, ULONG flAttribute, PFNLISTED pfnListed, HWND hwndList, PLONG pcListed,
                       PHDIR phdir) {
    ULONG cFound = CFINDRECORDS;
    APIRET rc;

    *pcListed = 0;
    *phdir = HDIR_CREATE;
    if (!pbFind) return FALSE;
    rc = DosFindFirst("*.*", phdir, flAttribute, pbFind, CBFINDBUF, &cFound, FIL_STANDARD);
    if (rc != NO_ERROR) {
        *phdir = HDIR_CREATE;
        return rc == ERROR_NO_MORE_FILES;
    }
    for (;;) {
        *pcListed += ListBatch(pbFind, cFound, pfnListed, hwndList);
        if (cFound != CFINDRECORDS) break;
        cFound = CFINDRECORDS;
        if (DosFindNext(*phdir, pbFind, CBFINDBUF, &cFound) != NO_ERROR) break;
    }
    return TRUE;
}

static void CloseSearch(HDIR hdir) {
    if (hdir != HDIR_CREATE) DosFindClose(hdir);
}

LONG ListFiles(HWND hwndFiles) {
    PBYTE pbFind = (PBYTE)malloc(CBFINDBUF);
    LONG cFiles = 0;
    HDIR hdir;

    ListSearch(pbFind, ATTR_FILESEARCH, IsListedFile, hwndFiles, &cFiles, &hdir);
    CloseSearch(hdir);
    free(pbFind);
    return cFiles;
}

LONG FillLists(HWND hwndDrives, HWND hwndDirs, HWND hwndFiles) {
    HPOINTER hptrOld;
    PBYTE pbFind;
    LONG cDirs, cFiles = 0;
    HDIR hdirDirs, hdirFiles = HDIR_CREATE;

    hptrOld = WinQueryPointer(HWND_DESKTOP);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    pbFind = (PBYTE)malloc(CBFINDBUF);

    WinEnableWindowUpdate(hwndDirs, FALSE);
    WinEnableWindowUpdate(hwndFiles, FALSE);
    WinSendMsg(hwndDirs, LM_DELETEALL, MPVOID, MPVOID);
    WinSendMsg(hwndFiles, LM_DELETEALL, MPVOID, MPVOID);

    // A failed directory search skips the drive list and the file search; a failed file search
    // lists no file.
    if (ListSearch(pbFind, ATTR_DIRSEARCH, IsListedDir, hwndDirs, &cDirs, &hdirDirs)) {
        if (!fDrivesListed) FillDriveList(hwndDrives);
        ListSearch(pbFind, ATTR_FILESEARCH, IsListedFile, hwndFiles, &cFiles, &hdirFiles);
    }
    CloseSearch(hdirDirs);
    CloseSearch(hdirFiles);

    free(pbFind);
    WinShowWindow(hwndDirs, TRUE);
    WinShowWindow(hwndFiles, TRUE);
    WinSetPointer(HWND_DESKTOP, hptrOld);
    return cFiles;
}
