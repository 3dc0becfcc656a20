// Base types and macros of the platform API, as the program sees them.
#ifndef TARVELO_OS2DEF_H
#define TARVELO_OS2DEF_H

#include <cstddef>
#include <cstdint>

// Fixes the width of each integer type so that records and messages keep their layout on hosts
// where long is 64 bits, and packs values into pointer-sized message parameters and results. A
// sender builds a parameter with an MPFROM macro and the window procedure takes it apart with the
// matching FROMMP macro; the MR macros do the same for results. The pointer forms keep the full
// width, while the integer forms pass through ULONG or USHORT and leave the upper bits zero.
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef char CHAR;
// A 32-bit integer, not C++ bool: a nonzero value other than TRUE still counts as true, so test
// against 0 rather than TRUE.
typedef uint32_t BOOL;
typedef uint32_t APIRET;
typedef int64_t LONGLONG;

typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef USHORT* PUSHORT;
typedef SHORT* PSHORT;
typedef BYTE* PBYTE;
typedef UCHAR* PUCHAR;
typedef CHAR* PCH;
typedef CHAR* PSZ;
typedef const CHAR* PCSZ;
typedef void* PVOID;
typedef void** PPVOID;
typedef BOOL* PBOOL;
typedef LONGLONG* PLONGLONG;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are 32-bit values; 0 is no handle.
typedef ULONG LHANDLE;
#define NULLHANDLE ((LHANDLE)0)

typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HDC;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;
typedef LHANDLE HMF;
typedef HWND* PHWND;
typedef HAB* PHAB;

// Message parameters and results are pointer-sized: they may carry pointers.
typedef void* MPARAM;
typedef MPARAM* PMPARAM;
typedef void* MRESULT;

#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(void*)(p))
#define MPFROMHWND(hwnd) ((MPARAM)(uintptr_t)(ULONG)(hwnd))
#define MPFROMCHAR(ch) ((MPARAM)(uintptr_t)(USHORT)(ch))
// The USHORT cast stops sign extension: -1 is carried as 0x0000FFFF, and the receiver must cast
// SHORT1FROMMP to SHORT to get -1 back.
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(SHORT)(s))
// The first value takes the low word: (3, 5) becomes 0x00050003.
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
// Read back with SHORT1FROMMP, CHAR3FROMMP and CHAR4FROMMP.
#define MPFROMSH2CH(s, uch1, uch2) \
    ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | (((ULONG)(UCHAR)(uch1)) << 16) | (((ULONG)(UCHAR)(uch2)) << 24)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((void*)(mp))
#define HWNDFROMMP(mp) ((HWND)(ULONG)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)((uintptr_t)(mp)))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(ULONG)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)(((ULONG)(uintptr_t)(mp)) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(void*)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(SHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)(((ULONG)(USHORT)(s1)) | (((ULONG)(USHORT)(s2)) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((void*)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(ULONG)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)(((ULONG)(uintptr_t)(mr)) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

#define MAKEULONG(l, h) ((ULONG)(((USHORT)(l)) | ((ULONG)((USHORT)(h))) << 16))
#define MAKELONG(l, h) ((LONG)MAKEULONG(l, h))
// Both arguments must fit in a byte, since neither is masked to 8 bits: (0x34, 0x12) gives 0x1234.
#define MAKEUSHORT(l, h) (((USHORT)(l)) | ((USHORT)(h)) << 8)
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
// Converting to ULONG first makes the shift unsigned, so a negative LONG brings in no sign bits.
#define HIUSHORT(l) ((USHORT)(((ULONG)(l) >> 16) & 0xffff))

typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL;
typedef POINTL* PPOINTL;

typedef struct _POINTS {
    SHORT x;
    SHORT y;
} POINTS;

// Bottom comes before top, which matters to brace initialisers.
typedef struct _RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
} RECTL;
typedef RECTL* PRECTL;

typedef struct _SIZEL {
    LONG cx;
    LONG cy;
} SIZEL;
typedef SIZEL* PSIZEL;

#define CCHMAXPATH 260
// Sizes the name array in FILEFINDBUF3, so changing it changes that record's layout.
#define CCHMAXPATHCOMP 256

#endif
