#pragma once

namespace yanlan {

// The program's font: a Ming face standing in for 宋体, 12 pixels, on the whole application.
void applyProgramFont();

// Qt's own Chinese texts (standard buttons, file dialogs, context menus) for the program's
// locale; a bare C locale counts as Chinese, as the trade times do. Returns whether a
// catalogue was loaded.
bool installQtTranslation();

} // namespace yanlan
