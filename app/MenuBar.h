#pragma once
// The window's menu bar: its three menus and their entries, reached with Alt (through the bar
// itself) or F10 and the underlined letters, as on Windows. The bar does nothing of its own: each
// entry calls the command the window hands in, the first two switches of the 「設定」 menu are the
// window's check boxes, each showing the other's state, and the switches of the groups of checks
// (one per row of CheckGroupDefinitions) are handed back for the settings panel to keep.
//
//   「ファイル」  「ファイルを選択…」 (Ctrl+O), 「フォルダを選択…」, 「ログを保存…」, 「終了」
//   「設定」      「チェックのみ（書き換えない）」, 「リンクを修正する」, 「外部リンクの設定…」,
//                 「リンク・参照のチェック」, 「公開してはならない情報のチェック」, 「アクセシビリティのチェック」
//   「ヘルプ」    「バージョン情報…」
//
// Object names, for tests and for finding an entry in a running window: "menuBar", "fileMenu",
// "settingsMenu", "helpMenu"; "chooseFilesAction", "chooseFolderAction", "saveLogAction",
// "quitAction", "checkOnlyAction", "fixLinksAction", "webSettingsAction", "aboutAction"; a group's
// switch "checkGroupAction_" and its key ("checkGroupAction_references").

#include "job/CheckGroups.h"

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QMenuBar;
class QWidget;

namespace tarvelo::app {

// What the entries do; each runs on the window's thread when its entry is chosen.
struct MenuCommands {
    std::function<void()> chooseFiles;
    std::function<void()> chooseFolder;
    std::function<void()> saveLog;
    std::function<void()> quit;
    std::function<void()> webSettings;
    std::function<void()> about;
};

struct WindowMenuBar {
    QMenuBar* bar = nullptr;
    QMenu* settingsMenu = nullptr; // entries added later go below the groups' switches
    QAction* saveLog = nullptr;    // the window disables it while a run goes on
    std::array<QAction*, kCheckGroupCount> checkGroups{}; // checkable, in the order of the table
};

// Builds the bar at the top edge of the window, `width` wide and as high as its font asks (never
// the desktop's own bar: the client area's places are measured below it), and gives the window
// the F10 shortcut that opens it.
WindowMenuBar CreateWindowMenuBar(QWidget& window, int width, const MenuCommands& commands,
                                  QCheckBox& checkOnlyBox, QCheckBox& fixLinksBox);

} // namespace tarvelo::app
