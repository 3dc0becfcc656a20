// Controls of a dialog template on an ordinary window, and dialog-like keyboard navigation.
#include <cstring>

#include "app/app.h"

#define CB_TEMPLATEHEADER 14
#define CB_TEMPLATEITEM 30
#define OFF_NONE 0xFFFF

// Offsets inside one DLGTITEM.
#define OFFI_CCHILDREN 2
#define OFFI_CCHCLASSNAME 4
#define OFFI_OFFCLASSNAME 6
#define OFFI_CCHTEXT 8
#define OFFI_OFFTEXT 10
#define OFFI_FLSTYLE 12
#define OFFI_X 16
#define OFFI_Y 18
#define OFFI_CX 20
#define OFFI_CY 22
#define OFFI_ID 24
#define OFFI_OFFPRESPARAMS 26
#define OFFI_OFFCTLDATA 28

// The template is read through its own length (cbTemplate), never beyond the resource's size:
// every field, string and block must lie inside it, so a template that claims more than it holds
// creates nothing beyond that.
typedef struct _TEMPLATEBYTES {
    const BYTE* pb;
    ULONG cb;
} TEMPLATEBYTES;

static USHORT Get16(const BYTE* pb)
{
    return (USHORT)(pb[0] | (pb[1] << 8));
}

static BOOL Read16(const TEMPLATEBYTES* ptb, ULONG off, USHORT* pus)
{
    if (off > ptb->cb || ptb->cb - off < 2)
        return FALSE;
    *pus = Get16(ptb->pb + off);
    return TRUE;
}

static BOOL Read32(const TEMPLATEBYTES* ptb, ULONG off, ULONG* pul)
{
    USHORT usLow, usHigh;

    if (!Read16(ptb, off, &usLow) || !Read16(ptb, off + 2, &usHigh))
        return FALSE;
    *pul = (ULONG)usLow | ((ULONG)usHigh << 16);
    return TRUE;
}

// A zero-terminated string at off that ends inside the template.
static PCSZ StringAt(const TEMPLATEBYTES* ptb, ULONG off)
{
    if (off >= ptb->cb || !memchr(ptb->pb + off, 0, ptb->cb - off))
        return NULL;
    return (PCSZ)(ptb->pb + off);
}

// A presentation parameter block at off whose count and entries lie inside the template.
static PVOID PresParamsAt(const TEMPLATEBYTES* ptb, ULONG off)
{
    ULONG cb;

    if (!Read32(ptb, off, &cb) || cb > ptb->cb - off - 4)
        return NULL;
    return (PVOID)(ptb->pb + off);
}

// Predefined classes by number; 0 for numbers that name no control class.
static PCSZ ClassFromNumber(USHORT usClass)
{
    switch (usClass) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 10:
    case 32: case 37: case 38: case 39: case 40: case 41: case 42: case 64: case 65:
        return (PCSZ)(uintptr_t)(0xFFFF0000UL + usClass);
    }
    return NULL;
}

// Applies the entries of the block at off to hwnd. The walk stops at the first entry that does
// not fit in what remains of the block's count.
static void ApplyPresParams(HWND hwnd, const TEMPLATEBYTES* ptb, ULONG off)
{
    ULONG cbLeft, offEntry, id, cbValue;

    if (!PresParamsAt(ptb, off))
        return;
    Read32(ptb, off, &cbLeft);
    offEntry = off + 4;
    while (cbLeft >= 8) {
        Read32(ptb, offEntry, &id);
        Read32(ptb, offEntry + 4, &cbValue);
        if (cbValue > cbLeft - 8)
            break;
        WinSetPresParam(hwnd, id, cbValue, (PVOID)(ptb->pb + offEntry + 8));
        cbLeft -= 8 + cbValue;
        offEntry += 8 + cbValue;
    }
}

// Item i of the template, field by field; FALSE when it does not lie inside the template.
static BOOL ReadItem(const TEMPLATEBYTES* ptb, ULONG i, DLGTITEM* pItem)
{
    ULONG off = CB_TEMPLATEHEADER + CB_TEMPLATEITEM * i;
    const BYTE* pb;

    if (off > ptb->cb || ptb->cb - off < CB_TEMPLATEITEM)
        return FALSE;
    pb = ptb->pb + off;
    pItem->cChildren = Get16(pb + OFFI_CCHILDREN);
    pItem->cchClassName = Get16(pb + OFFI_CCHCLASSNAME);
    pItem->offClassName = Get16(pb + OFFI_OFFCLASSNAME);
    pItem->cchText = Get16(pb + OFFI_CCHTEXT);
    pItem->offText = Get16(pb + OFFI_OFFTEXT);
    pItem->flStyle = (ULONG)Get16(pb + OFFI_FLSTYLE) | ((ULONG)Get16(pb + OFFI_FLSTYLE + 2) << 16);
    pItem->x = (SHORT)Get16(pb + OFFI_X);
    pItem->y = (SHORT)Get16(pb + OFFI_Y);
    pItem->cx = (SHORT)Get16(pb + OFFI_CX);
    pItem->cy = (SHORT)Get16(pb + OFFI_CY);
    pItem->id = Get16(pb + OFFI_ID);
    pItem->offPresParams = Get16(pb + OFFI_OFFPRESPARAMS);
    pItem->offCtlData = Get16(pb + OFFI_OFFCTLDATA);
    return TRUE;
}

static void CreateItem(HWND hwnd, const TEMPLATEBYTES* ptb, const DLGTITEM* pItem)
{
    POINTL aptl[2];
    PCSZ pszClass, pszText = NULL;
    PVOID pCtlData = NULL, pPresParams = NULL;

    aptl[0].x = pItem->x;
    aptl[0].y = pItem->y;
    aptl[1].x = pItem->cx;
    aptl[1].y = pItem->cy;
    WinMapDlgPoints(hwnd, aptl, 2, TRUE);

    // An item whose class cannot be named is left out, like a control that cannot be created.
    pszClass = pItem->cchClassName ? StringAt(ptb, pItem->offClassName) : ClassFromNumber(pItem->offClassName);
    if (!pszClass)
        return;
    if (pItem->cchText) {
        pszText = StringAt(ptb, pItem->offText);
        if (!pszText)
            return;
    }
    // Control data is whatever the class reads; it must at least begin inside the template.
    if (pItem->offCtlData != OFF_NONE) {
        if (pItem->offCtlData >= ptb->cb)
            return;
        pCtlData = (PVOID)(ptb->pb + pItem->offCtlData);
    }
    if (pItem->offPresParams != OFF_NONE) {
        pPresParams = PresParamsAt(ptb, pItem->offPresParams);
        if (!pPresParams)
            return;
    }

    WinCreateWindow(hwnd, pszClass, pszText, pItem->flStyle, aptl[0].x, aptl[0].y, aptl[1].x, aptl[1].y, hwnd,
                    HWND_BOTTOM, pItem->id, pCtlData, pPresParams);
}

APIRET CreateDlgControls(HWND hwnd, ULONG idDlg)
{
    PVOID pv;
    APIRET rc;
    TEMPLATEBYTES tb;
    DLGTITEM itemFrame, item;
    USHORT cbTemplate;
    ULONG cbResource, i;

    rc = DosGetResource(NULLHANDLE, RT_DIALOG, idDlg, &pv);
    if (rc != NO_ERROR)
        return rc;

    tb.pb = (const BYTE*)pv;
    tb.cb = DosQueryResourceSize(NULLHANDLE, RT_DIALOG, idDlg, &cbResource) == NO_ERROR ? cbResource : 0;
    if (Read16(&tb, 0, &cbTemplate)) {
        if (cbTemplate < tb.cb)
            tb.cb = cbTemplate;
        if (ReadItem(&tb, 0, &itemFrame)) {
            if (itemFrame.offPresParams != OFF_NONE)
                ApplyPresParams(hwnd, &tb, itemFrame.offPresParams);
            for (i = 1; i <= itemFrame.cChildren; i++) {
                if (ReadItem(&tb, i, &item))
                    CreateItem(hwnd, &tb, &item);
            }
        }
    }

    return DosFreeResource(pv);
}

MRESULT NavigateControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    USHORT fsFlags, usVKey;
    ULONG ulCode;

    if (msg != WM_CHAR)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    fsFlags = SHORT1FROMMP(mp1);
    if ((fsFlags & KC_KEYUP) || !(fsFlags & KC_VIRTUALKEY))
        return 0;

    usVKey = SHORT2FROMMP(mp2);
    switch (usVKey) {
    case VK_TAB:
        ulCode = EDI_NEXTTABITEM;
        break;
    case VK_BACKTAB:
        ulCode = EDI_PREVTABITEM;
        break;
    case VK_LEFT:
    case VK_UP:
        ulCode = EDI_PREVGROUPITEM;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        ulCode = EDI_NEXTGROUPITEM;
        break;
    default:
        return 0;
    }

    WinSetFocus(HWND_DESKTOP, WinEnumDlgItem(hwnd, WinQueryFocus(HWND_DESKTOP), ulCode));
    return 0;
}
