#pragma once
// A one-line label that never cuts its text off mid-character: a text wider than the label is
// shown up to a "…", and the whole of it is the label's tool tip. text() is always the whole text.

#include <QLabel>

namespace tarvelo::app {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // What is drawn: the whole text, or its start and "…" when it does not fit.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace tarvelo::app
