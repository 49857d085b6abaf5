/*
 * Works out where anchored controls go when their parent changes size, each axis on its own. Every
 * placement starts from the recorded design rectangle, not from the present one, so repeated
 * resizing adds up no drift.
 */
#include "Anchors.h"

#include <QWidget>

#include <algorithm>

namespace tarvelo::app {

namespace {
// One axis: start and length of the control, gain of the parent along that axis.
void Place(int& start, int& length, bool nearEdge, bool farEdge, int gain)
{
    // With a gain of 50, a control at 10 with length 100 becomes 150 long when both edges are set,
    // or moves to 60 with the far edge alone.
    if (nearEdge && farEdge)
        length = std::max(0, length + gain);
    else if (farEdge)
        start += gain;
}
} // namespace

QRect AnchoredRect(const QRect& designed, Anchors anchors, const QSize& designedParent, const QSize& parent)
{
    int x = designed.x(), y = designed.y(), w = designed.width(), h = designed.height();
    Place(x, w, anchors.testFlag(Anchor::Left), anchors.testFlag(Anchor::Right),
          parent.width() - designedParent.width());
    Place(y, h, anchors.testFlag(Anchor::Top), anchors.testFlag(Anchor::Bottom),
          parent.height() - designedParent.height());
    return {x, y, w, h};
}

void AnchorLayout::Add(QWidget* control, Anchors anchors)
{
    items_.append(Item{control, control->geometry(), anchors});
}

void AnchorLayout::Apply(const QSize& parent) const
{
    for (const Item& item : items_)
        item.control->setGeometry(AnchoredRect(item.designed, item.anchors, designedParent_, parent));
}

void AnchorLayout::MoveDown(int by)
{
    // Raising the designed height by the same amount leaves the gain unchanged for a parent that
    // grew by the bar.
    designedParent_.rheight() += by;
    for (Item& item : items_)
        item.designed.translate(0, by);
}

} // namespace tarvelo::app
