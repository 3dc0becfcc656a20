// The dialog manager's modal run, for dialogs whose template the platform makes itself.
#ifndef TARVELO_PLATFORM_WIN_DIALOG_H
#define TARVELO_PLATFORM_WIN_DIALOG_H

#include <vector>

#include "win/dialog_template.h"

namespace platform::win {

// What WinDlgBox does once it has the template: creates the dialog and its controls, sends
// WM_INITDLG, disables the owner, runs the modal loop until WinDismissDlg and destroys the
// dialog. Control data offsets of the items point into `bytes`. Returns the dismissal's result,
// DID_ERROR when the dialog could not be made or the loop ended on WM_QUIT.
// Where a dialog of that size opens on the desktop: centred over its owner; without one where
// its template puts it (`wanted`), or in the middle of the work area when it would not lie wholly
// inside it there. Either way inside the work area.
POINTL PlaceOnDesktop(HWND hwndOwner, POINTL wanted, SIZEL size);

ULONG RunDialogBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DialogTemplate& dialog,
                   const std::vector<BYTE>& bytes, PVOID pCreateParams);

}  // namespace platform::win

#endif
