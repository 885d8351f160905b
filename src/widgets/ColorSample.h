#pragma once

#include "settings/SettingsForms.h"

#include <QColor>
#include <QFrame>

// A colour sample: a framed rectangle filled with a stored colour. It holds the colour
// as stored, so a system colour stays one ("clWindow" is kept as clWindow, not as the
// grey it happens to be); it is drawn as the game list would show it under the current
// desktop theme and skin. clNone and clDefault leave the rectangle unfilled.
class ColorSample : public QFrame
{
    Q_OBJECT

public:
    explicit ColorSample(QWidget *parent = nullptr);

    TColor color() const { return m_color; }
    void setColor(TColor color);
    // The colour the rectangle is filled with; invalid when it is left unfilled.
    QColor shownColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TColor m_color = TColors::None;
};
