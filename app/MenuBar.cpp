/*
 * Builds the window's three menus on a bar that belongs to the window and returns the pointers the
 * window still needs. Plain entries run the std::function they were handed, while two checkable
 * entries are tied both ways to check boxes the caller must already have created. The switches for
 * the groups of checks are made from a table and connected to nothing here; the caller gets them
 * in an array indexed by group. The bar is measured last, once its menus are in it.
 */
#include "MenuBar.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace tarvelo::app {

namespace {

// The window is the connection's context object, so Qt drops the connection when the window is
// destroyed. The action is returned so that a caller can add a shortcut or keep the pointer.
QAction* AddCommand(QMenu& menu, QWidget& window, const QString& text, const char* name,
                    const std::function<void()>& command)
{
    QAction* action = menu.addAction(text, &window, command);
    action->setObjectName(QLatin1String(name));
    return action;
}

// An entry that is the same switch as a check box of the window: either one sets the other.
void AddSwitch(QMenu& menu, const QString& text, const char* name, QCheckBox& box)
{
    QAction* action = menu.addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    // Copied before the connections exist, so the entry starts out agreeing with the box without
    // setting anything off.
    action->setChecked(box.isChecked());
    // The two connections cannot chase each other: toggled is emitted only when the state really
    // changes, so the echo back to the sender ends there.
    QObject::connect(action, &QAction::toggled, &box, &QCheckBox::setChecked);
    QObject::connect(&box, &QCheckBox::toggled, action, &QAction::setChecked);
}

} // namespace

WindowMenuBar CreateWindowMenuBar(QWidget& window, int width, const MenuCommands& commands,
                                  QCheckBox& checkOnlyBox, QCheckBox& fixLinksBox)
{
    WindowMenuBar made;
    QMenuBar* bar = new QMenuBar(&window);
    made.bar = bar;
    bar->setObjectName(QStringLiteral("menuBar"));
    // Always inside the window, on any desktop: the client area's places are measured below it.
    bar->setNativeMenuBar(false);

    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("fileMenu"));
    AddCommand(*file, window, QStringLiteral("ファイルを選択(&O)…"), "chooseFilesAction",
               commands.chooseFiles)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(*file, window, QStringLiteral("フォルダを選択(&D)…"), "chooseFolderAction",
               commands.chooseFolder);
    made.saveLog
        = AddCommand(*file, window, QStringLiteral("ログを保存(&S)…"), "saveLogAction", commands.saveLog);
    file->addSeparator();
    AddCommand(*file, window, QStringLiteral("終了(&X)"), "quitAction", commands.quit);

    made.settingsMenu = bar->addMenu(QStringLiteral("設定(&S)"));
    made.settingsMenu->setObjectName(QStringLiteral("settingsMenu"));
    AddSwitch(*made.settingsMenu, QStringLiteral("チェックのみ（書き換えない）(&C)"), "checkOnlyAction",
              checkOnlyBox);
    AddSwitch(*made.settingsMenu, QStringLiteral("リンクを修正する(&L)"), "fixLinksAction", fixLinksBox);
    made.settingsMenu->addSeparator();
    AddCommand(*made.settingsMenu, window, QStringLiteral("外部リンクの設定(&W)…"), "webSettingsAction",
               commands.webSettings);
    made.settingsMenu->addSeparator();
    for (const CheckGroupDefinition& definition : CheckGroupDefinitions()) {
        // A label "X" with accelerator 'R' becomes "X(&R)", which underlines the R.
        QAction* action = made.settingsMenu->addAction(QStringLiteral("%1(&%2)").arg(
            QString::fromUtf16(definition.label), QChar(definition.accelerator)));
        action->setObjectName(QStringLiteral("checkGroupAction_") + QLatin1String(definition.key));
        action->setCheckable(true);
        // Every group starts switched on, until whoever receives the array sets it otherwise.
        action->setChecked(true);
        // Stored by the group's own value, not by loop position, so each group must be below
        // kCheckGroupCount.
        made.checkGroups[std::size_t(definition.group)] = action;
    }

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("helpMenu"));
    AddCommand(*help, window, QStringLiteral("バージョン情報(&A)…"), "aboutAction", commands.about);

    // F10 opens the bar from the keyboard, as on Windows (Alt does through the bar itself).
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().constFirst());
    });

    // Applies the style and its font first, since the height asked for on the next line depends on
    // them.
    bar->ensurePolished();
    bar->setGeometry(0, 0, width, bar->sizeHint().height());
    return made;
}

} // namespace tarvelo::app
