#pragma once

#include <QLabel>

// A label that shows a web address as its text and acts as a link: drawn in blue (in
// the palette's link colour where blue would not read on the background), underlined while the
// mouse is over it, with the pointing hand as cursor; a click with the left button (pressed and
// released on it) emits clicked().
class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(const QString &address, QWidget *parent = nullptr);

    QString address() const { return text(); }

Q_SIGNALS:
    void clicked();

protected:
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setUnderlined(bool underlined);
    void takeLinkColor();

    bool m_pressed = false;
    bool m_recoloring = false;
};
