// The drive table, the drive list, and the path, volume and free space lines of the Open dialog.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "opendlg/opendlg.h"

CHAR aszDrives[CDRIVESMAX][CCHDRIVEENTRY];
// TRUE for a drive whose label is not asked for: diskette drives, drives without a disk and CDFS
// drives.
BOOL afNoLabel[CDRIVESMAX];
LONG cDrives = 0;
// The drives present when the table was built; FillDriveList builds it again when the map differs,
// as it does from the initial 0.
ULONG ulDriveMap = 0;
BOOL fDrivesListed = FALSE;

#define CBATTACHREPLY 1024
#define CCHDRIVEPREFIX 4  // "C:\ "
#define CCHLABELMAX 11

// 'C' is 0x43, so its entry gives 3, the number the Dos calls use, with A as 1.
static ULONG DriveOfEntry(LONG k) { return (ULONG)(aszDrives[k][0] - 0x40); }

// The driver name follows the device name in the reply; the reply says how long it is, and
// nothing behind the bytes it filled is read.
static BOOL IsCDFSReply(const BYTE* pbReply, ULONG cbReply) {
    static const CHAR szCDFS[] = "CDFS";
    const ULONG offName = offsetof(FSQBUFFER2, szName);
    USHORT cbName;
    ULONG offFSDName;

    if (cbReply > CBATTACHREPLY || cbReply < offName) return FALSE;
    memcpy(&cbName, pbReply + offsetof(FSQBUFFER2, cbName), sizeof(cbName));
    // The device name's cbName bytes and its terminator come first: for "C:" the driver name
    // starts 3 bytes after the start of szName.
    offFSDName = offName + cbName + 1;
    // The comparison takes in the terminator, so a longer name that begins with CDFS does not
    // match.
    return offFSDName + sizeof(szCDFS) <= cbReply && memcmp(pbReply + offFSDName, szCDFS, sizeof(szCDFS)) == 0;
}

void BuildDriveTable(void) {
    BYTE abReply[CBATTACHREPLY];
    CHAR szDevice[3];
    ULONG ulDrive, ulMap, cbReply, n;
    APIRET rc;

    DosQueryCurrentDisk(&ulDrive, &ulMap);
    ulDriveMap = ulMap;

    // A drive without a disk must answer with an error code here, not with a pop-up.
    DosError(FERR_DISABLEHARDERR);
    cDrives = 0;
    for (n = 0; n < CDRIVESMAX; n++) {
        if (!(ulMap & (1UL << n))) continue;
        snprintf(aszDrives[cDrives], CCHDRIVEENTRY, "%c:\\ ", (CHAR)(0x41 + n));
        if (n < 2) {
            // Diskette drives are never probed: that would wait for a disk.
            afNoLabel[cDrives++] = TRUE;
            continue;
        }
        szDevice[0] = (CHAR)(0x41 + n);
        szDevice[1] = ':';
        szDevice[2] = '\0';
        // Set again for each drive, as the call replaces it with the length of its reply.
        cbReply = sizeof(abReply);
        rc = DosQueryFSAttach(szDevice, 1, FSAIL_QUERYNAME, (PFSQBUFFER2)abReply, &cbReply);
        if (rc == ERROR_NOT_READY)
            afNoLabel[cDrives++] = TRUE;
        else if (rc == NO_ERROR)
            afNoLabel[cDrives++] = IsCDFSReply(abReply, cbReply);
        // Any other error leaves the drive out; the next one takes its entry.
    }
    DosError(FERR_ENABLEHARDERR);
}

// On an error pszText is left as it was. It must have room for CCHDRIVEENTRY - CCHDRIVEPREFIX
// characters; a label OS2 becomes "[ OS2 ]", and an empty label an empty string.
APIRET AppendVolumeLabel(ULONG ulDrive, PSZ pszText) {
    FSINFO fsinfo;
    size_t cchLabel;
    APIRET rc;

    rc = DosQueryFSInfo(ulDrive, FSIL_VOLSER, &fsinfo, sizeof(fsinfo));
    if (rc != NO_ERROR) return rc;
    cchLabel = strnlen(fsinfo.vol.szVolLabel, CCHLABELMAX);
    if (cchLabel == 0)
        pszText[0] = '\0';
    else
        snprintf(pszText, CCHDRIVEENTRY - CCHDRIVEPREFIX, "[ %.*s ]", (int)cchLabel, fsinfo.vol.szVolLabel);
    return NO_ERROR;
}

void FillDriveList(HWND hwndDrives) {
    ULONG ulDrive, ulMap;
    LONG k;

    DosQueryCurrentDisk(&ulDrive, &ulMap);
    if (ulMap != ulDriveMap) BuildDriveTable();

    for (k = 0; k < cDrives; k++) {
        if (afNoLabel[k])
            aszDrives[k][CCHDRIVEPREFIX] = '\0';
        else
            AppendVolumeLabel(DriveOfEntry(k), &aszDrives[k][CCHDRIVEPREFIX]);
        WinSendMsg(hwndDrives, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(aszDrives[k]));
    }
    SelectCurrentDrive(hwndDrives);
    fDrivesListed = TRUE;
}

void SelectCurrentDrive(HWND hwndDrives) {
    CHAR szItem[CCHDRIVEENTRY];
    ULONG ulDrive, ulMap;
    SHORT iItem, cItems;

    DosQueryCurrentDisk(&ulDrive, &ulMap);
    cItems = SHORT1FROMMR(WinSendMsg(hwndDrives, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (iItem = 0; iItem < cItems; iItem++) {
        WinSendMsg(hwndDrives, LM_QUERYITEMTEXT, MPFROM2SHORT(iItem, sizeof(szItem)), MPFROMP(szItem));
        // Clearing 0x20 folds lower case to upper: 'c' is 0x63, becomes 0x43 and gives 3.
        if ((ULONG)((szItem[0] & ~0x20) - 0x40) == ulDrive) {
            WinSendMsg(hwndDrives, LM_SELECTITEM, MPFROMSHORT(iItem), MPFROMSHORT(TRUE));
            return;
        }
    }
    // The current drive has no entry, as when the table left it out, so nothing stays selected.
    WinSendMsg(hwndDrives, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
}

// A failed path query leaves all three lines as they were; a failed volume query leaves only its
// own, and the free space is still asked for.
void ShowPathAndVolume(HWND hwndDlg, ULONG idPath, ULONG idVolume, ULONG idFree) {
    CHAR szPath[CCHMAXPATH];
    CHAR szLabel[CCHLABELMAX + 1];
    CHAR szFree[32];
    FSINFO fsinfo;
    FSALLOCATE fsalloc;
    ULONG ulDrive, ulMap, cbDir;
    unsigned long long ullFree;

    DosQueryCurrentDisk(&ulDrive, &ulMap);
    szPath[0] = (CHAR)(0x40 + ulDrive);
    szPath[1] = ':';
    szPath[2] = '\\';
    // DosQueryCurrentDir gives the path without the drive and leading backslash, hence the three
    // characters before it and the smaller room.
    cbDir = sizeof(szPath) - 3;
    if (DosQueryCurrentDir(ulDrive, (PBYTE)szPath + 3, &cbDir) != NO_ERROR) return;
    szPath[sizeof(szPath) - 1] = '\0';
    WinSetDlgItemText(hwndDlg, idPath, szPath);

    if (DosQueryFSInfo(0, FSIL_VOLSER, &fsinfo, sizeof(fsinfo)) == NO_ERROR) {
        snprintf(szLabel, sizeof(szLabel), "%.*s", (int)strnlen(fsinfo.vol.szVolLabel, CCHLABELMAX),
                 fsinfo.vol.szVolLabel);
        WinSetDlgItemText(hwndDlg, idVolume, szLabel);
    }

    if (DosQueryFSInfo(ulDrive, FSIL_ALLOC, &fsalloc, sizeof(fsalloc)) != NO_ERROR) return;
    // The cast makes the product 64 bits wide: 2000000 units of 8 sectors of 512 bytes are
    // 8192000000, past what 32 bits hold.
    ullFree = (unsigned long long)fsalloc.cUnitAvail * fsalloc.cSectorUnit * fsalloc.cbSector;
    snprintf(szFree, sizeof(szFree), "%llu Bytes", ullFree);
    WinSetDlgItemText(hwndDlg, idFree, szFree);
}
