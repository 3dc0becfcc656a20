// The classes the window system provides. Each control registers its own WC_* class here.
#include "win/controls.h"
#include "win/list_control.h"
#include "win/menu.h"
#include "win/system.h"

namespace platform::win {

void RegisterPredefinedClasses() {
    RegisterFrameClass();
    RegisterMenuClass();
    RegisterStaticClass();
    RegisterButtonClass();
    RegisterEntryFieldClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
}

}  // namespace platform::win
