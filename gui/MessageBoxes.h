#pragma once
// The program's message boxes. Kinds: 0 information, 1 warning, 2 error (any other: no title, no
// icon). Buttons: 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel, anything else OK.
// The result is a dialog identifier: 1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No; Esc and the close box
// give 2 on every box.
#include <string>
#include <vector>

namespace Gui {

inline constexpr int MB_OK = 0;
inline constexpr int MB_OKCANCEL = 1;
inline constexpr int MB_YESNOCANCEL = 3;
inline constexpr int MB_YESNO = 4;
inline constexpr int MB_RETRYCANCEL = 5;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Called only through the three wrappers below.
int ShowMessageBox(std::string text, int kind, int buttons);

int ShowInformationMessage(const std::string& text, int buttons = MB_OK);
int ShowWarningMessage(const std::string& text, int buttons = MB_OK);
int ShowErrorMessage(const std::string& text, int buttons = MB_OK);

// The rules of a box, apart from the window: its title, icon name and button names in order.
struct MessageBoxLayout {
    std::string Title;
    std::string Icon;
    std::vector<std::string> Buttons;
};
MessageBoxLayout GetMessageBoxLayout(int kind, int buttons);
// The code of a named button ("OK", "Cancel", "Yes", "No", "Retry").
int GetButtonResult(const std::string& button);
// Codes 2 to 7 stand; anything else reads as OK.
int NormaliseMessageBoxResult(int result);

}  // namespace Gui
