#pragma once
// The foot of the window, under the boxes, at its designed places, each control keeping its
// distance to the bottom edge: on the left the two switches, 「チェックのみ（書き換えない）」 and
// right of it 「リンクを修正する」 (tab stops after the eight boxes; the 「設定」 menu has the same
// two), and on the right the backup warning above the publisher's link.
//
// Checking only: documents are checked but never rewritten; off at start, never saved. Fixing
// links: a link whose right form is certain (letter case, "\" between folders, a path into the
// clerk's own disk) is written fixed; the settings panel loads and saves it with the boxes.

class QCheckBox;
class QLabel;
class QString;
class QWidget;

namespace tarvelo::app {

class AnchorLayout;

struct WindowFoot {
    QCheckBox* checkOnlyBox = nullptr; // "checkOnlyBox"
    QCheckBox* fixLinksBox = nullptr;  // "fixLinksBox"
    QLabel* publisherLink = nullptr;   // "publisherLink": says linkActivated, opens nothing itself
};

// designedWidth: the window's designed client width; below: how much lower than designed the
// foot stands (the status row above the boxes). publisherHtml: the link's rich text.
WindowFoot CreateWindowFoot(QWidget& window, int designedWidth, int below, AnchorLayout& anchors,
                            const QString& publisherHtml);

} // namespace tarvelo::app
