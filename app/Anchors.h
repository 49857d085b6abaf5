#pragma once
// Anchored placement, as the window was designed: each control keeps its distance to the edges
// of its parent it is anchored to. Anchored to both opposite edges it stretches (never below
// zero size); anchored to the right or bottom edge only it moves with that edge; otherwise it
// stays where it was designed.

#include <QFlags>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace tarvelo::app {

enum class Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

QRect AnchoredRect(const QRect& designed, Anchors anchors, const QSize& designedParent, const QSize& parent);

// The window's anchored controls with their designed places.
class AnchorLayout {
public:
    explicit AnchorLayout(QSize designedParent) : designedParent_(designedParent) {}
    // Records the control's present geometry as its designed place.
    void Add(QWidget* control, Anchors anchors);
    void Apply(const QSize& parent) const;
    // Everything recorded stands that much lower, in a parent that much taller (a bar added
    // above the designed client area).
    void MoveDown(int by);

private:
    struct Item {
        QWidget* control;
        QRect designed;
        Anchors anchors;
    };
    QSize designedParent_;
    QList<Item> items_;
};

} // namespace tarvelo::app
