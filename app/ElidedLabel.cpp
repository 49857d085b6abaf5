/*
 * Painting and the tool tip both take the shortened text from ShownText(), which works it out
 * afresh from the present font and width, so the two agree after a resize too.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace tarvelo::app {

QString ElidedLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, ShownText());
}

// The tool tip is the whole text, only while part of it is hidden.
bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (ShownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Handled even when nothing is shown, so that the base class does not put up a tool tip of
        // its own.
        return true;
    }
    return QLabel::event(event);
}

} // namespace tarvelo::app
