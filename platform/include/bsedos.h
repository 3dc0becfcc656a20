// Control Program: files, drives, directories, find, volume information and resources.
#ifndef TARVELO_BSEDOS_H
#define TARVELO_BSEDOS_H

#include "os2def.h"

typedef ULONG HFILE;
typedef HFILE* PHFILE;
typedef ULONG HDIR;
typedef HDIR* PHDIR;

// Error codes.
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_DRIVE 15
#define ERROR_NO_MORE_FILES 18
#define ERROR_NOT_READY 21
#define ERROR_SEEK 25
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_DISK_FULL 112
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_LEVEL 124
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_INVALID_RESOURCE_TYPE 2200
#define ERROR_RESOURCE_NOT_FOUND 2201

// File attributes.
#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001
#define FILE_HIDDEN 0x0002
#define FILE_SYSTEM 0x0004
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED 0x0020
#define MUST_HAVE_READONLY (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED (FILE_ARCHIVED << 8)

// DosOpen.
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010
#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define FILE_EXISTED 0x0001
#define FILE_CREATED 0x0002

// Information levels.
#define FIL_STANDARD 1

// DosSetFilePtrL's methods.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define FIL_QUERYFULLNAME 5
#define FIL_QUERYHOSTNAME 0x100  // the window system's own level: the name on the host system
#define FSAIL_QUERYNAME 1
#define FSIL_ALLOC 1
#define FSIL_VOLSER 2

#define HDIR_SYSTEM ((HDIR)1)
#define HDIR_CREATE ((HDIR)0xFFFFFFFF)

// DosQueryFSAttach: iType of a local drive.
#define FSAT_LOCALDRV 3

#define FERR_DISABLEHARDERR 0x0000
#define FERR_ENABLEHARDERR 0x0001

// Resource types.
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_ACCELTABLE 8

#pragma pack(push, 1)
typedef struct _FDATE {
    USHORT date;
} FDATE;
typedef struct _FTIME {
    USHORT time;
} FTIME;

typedef struct _FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
} FILESTATUS3;
typedef FILESTATUS3* PFILESTATUS3;

typedef struct _FILEFINDBUF3 {
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName;
    CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF3;
typedef FILEFINDBUF3* PFILEFINDBUF3;

typedef struct _VOLUMELABEL {
    BYTE cch;
    CHAR szVolLabel[12];
} VOLUMELABEL;

typedef struct _FSINFO {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    VOLUMELABEL vol;
} FSINFO;
typedef FSINFO* PFSINFO;

typedef struct _FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;
    ULONG cUnitAvail;
    USHORT cbSector;
} FSALLOCATE;
typedef FSALLOCATE* PFSALLOCATE;

// Reply of DosQueryFSAttach: the names follow the fixed fields, each zero-terminated; the
// driver's name begins cbName + 1 bytes behind szName. Reach it from the record's start,
// (PBYTE)pfsqb + offsetof(FSQBUFFER2, szName) + cbName + 1: indexing szName beyond its one
// declared byte is out of bounds for the sanitizers.
typedef struct _FSQBUFFER2 {
    USHORT iType;
    USHORT cbName;
    USHORT cbFSDName;
    USHORT cbFSAData;
    UCHAR szName[1];
    UCHAR szFSDName[1];
    UCHAR rgFSAData[1];
} FSQBUFFER2;
typedef FSQBUFFER2* PFSQBUFFER2;
#pragma pack(pop)

static_assert(sizeof(FILESTATUS3) == 24, "FILESTATUS3");
static_assert(sizeof(FSINFO) == 17, "FSINFO");

typedef PVOID PEAOP2;

// Files.
APIRET DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute, ULONG fsOpenFlags,
               ULONG fsOpenMode, PEAOP2 peaop2);
APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
// Moves the file pointer to ib bytes from the start (FILE_BEGIN), the pointer (FILE_CURRENT) or
// the end (FILE_END); *pibActual, when not NULL, gets where it is. A place before the start is
// ERROR_NEGATIVE_SEEK and leaves the pointer alone.
APIRET DosSetFilePtrL(HFILE hFile, LONGLONG ib, ULONG method, PLONGLONG pibActual);
APIRET DosClose(HFILE hFile);
// An extension for files of the host, such as the viewer's settings: replaces the file at the
// absolute host path pszHostPath with the cb bytes at pb, whole or not at all. Symbolic links are
// followed to the file they lead to, which is replaced in its own folder, so that they stay links;
// a name that leads to anything but a regular file or nothing yet (a pipe, a device, a directory)
// is left as it is: ERROR_ACCESS_DENIED. The bytes go into a new file of a name of its own beside
// it (two writers never share one), made with the permissions of the file it replaces (a file not
// there yet gets the process's default), which reaches the disk and is then renamed over it; a
// write that fails leaves no such file. A full disk is ERROR_DISK_FULL.
APIRET DosReplaceHostFile(PCSZ pszHostPath, const void* pb, ULONG cb);

// Drives and directories.
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET DosSetDefaultDisk(ULONG disknum);
APIRET DosSetCurrentDir(PCSZ pszDir);
APIRET DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf);
// FIL_QUERYFULLNAME: the fully qualified name "X:\DIR\NAME" of a name as DosOpen takes it, into
// pInfoBuf (cbInfoBuf bytes with the terminating zero). A host name (one with neither "\" nor
// ":") is taken from the process's working directory and placed on the drive whose root holds
// it; ERROR_PATH_NOT_FOUND when no drive does. The name need not exist. FIL_QUERYHOSTNAME: the
// same name as an absolute path of the host ("/DIR/NAME"), for keeping it beyond this run.
APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);
APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel, PFSQBUFFER2 pfsqb,
                        PULONG pcbBuffLength);
APIRET DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf);
APIRET DosError(ULONG error);

// Find.
APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
                    ULONG ulInfoLevel);
APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET DosFindClose(HDIR hDir);

// The program's own resources.
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
APIRET DosFreeResource(PVOID pb);
APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pulSize);

#endif
