// The skins as the windows wear them: every look loads cleanly, its text is readable
// in every role, the user's list colours survive it, it reaches every window, no two
// looks are alike, and "Default" gives back the platform's look exactly.

#include "app/Startup.h"
#include "catalogue/GameClasses.h"
#include "editors/KVAddUnit.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListModel.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "platform/KelvaroError.h"
#include "settings/MemorySettingsStore.h"
#include "settings/SkinSwitcher.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/SkinShowcase.h"
#include "support/TestMain.h"
#include "support/TextContrast.h"
#include "widgets/SkinFile.h"
#include "widgets/Skins.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The text drawn, and blanks of its width; the bars at either end make the blanks
// measure as wide as the text wherever trailing blanks would not count.
const QString Text = u"|MWMW|"_s;
const QString Blanks = u"|    |"_s;

// The registered skin names, "Default" first.
const QStringList &skinNames()
{
    return TSkinSwitcher::registeredNames();
}

// Every skin but "Default", whose look is the platform's and not ours to judge.
QStringList themedSkins()
{
    return skinNames().mid(1);
}

QFont probeFont()
{
    // Monospaced, so that blanks take the room of the text; bold and large enough
    // that the glyphs' stems cover whole pixels in the text's own colour.
    QFont font(u"DejaVu Sans Mono"_s);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(14);
    font.setBold(true);
    return font;
}

// The program's windows on a small catalogue (its settings in memory), a game
// selected, and a dialog of every kind of control, all in the probe font.
struct Windows
{
    Windows()
    {
        programDir = dir.path() + u'/';
        WriteShowcaseCatalogue(programDir);
        StartupOptions options;
        options.programDir = programDir;
        options.settings = store.get();
        options.exitApplication = [](int) {};
        program = std::make_unique<KelvaroProgram>(prompter, launcher, options);
        program->start();
        form = program->mainForm();
        form->setFont(probeFont());
        for (QWidget *popup :
             {static_cast<QWidget *>(form->MenuAction), static_cast<QWidget *>(form->TrayMenu),
              static_cast<QWidget *>(form->GameStatusListBox)})
            popup->setFont(probeFont());
        form->resize(360, 460);
        form->show();
        form->GameListView->selectRow(2);
        // The Add Entry window open beside it, as a user may keep it.
        TKVAddForm *add = program->addForm();
        add->setFont(probeFont());
        add->show();
        showcase = std::make_unique<SkinShowcase>();
        showcase->setFont(probeFont());
        showcase->show();
    }

    QTemporaryDir dir;
    QString programDir;
    std::unique_ptr<MemorySettingsStore> store = MemorySettingsStore::withDefaults();
    FakePrompter prompter;
    FakeShellLauncher launcher;
    std::unique_ptr<KelvaroProgram> program;
    TKVMainForm *form = nullptr;
    std::unique_ptr<SkinShowcase> showcase;
};

// The part of a widget's window that the widget covers (or `rect` of it), as drawn
// with everything around and behind it.
QImage drawn(QWidget *widget, QRect rect = {})
{
    // Layouts settle as they do before the event loop draws.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *window = widget->window();
    if (!rect.isValid())
        rect = widget->rect();
    return window->grab(QRect(widget->mapTo(window, rect.topLeft()), rect.size())).toImage();
}

QImage drawnItem(QMenu *menu, QAction *item, bool selected)
{
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(selected ? item : nullptr);
    QImage image = menu->grab(menu->actionGeometry(item)).toImage();
    menu->hide();
    return image;
}

void hover(QWidget *widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QImage drawnMenuTitle(TKVMainForm &form, const QString &text, bool hovered)
{
    QMenuBar *bar = form.MainMenuToolbar;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    form.MenuAction->setTitle(text);
    const QRect item = bar->actionGeometry(form.MenuAction->menuAction());
    if (hovered)
        hover(bar, item.center());
    QImage image = drawn(bar, item);
    QApplication::sendEvent(bar, &leave);
    return image;
}

enum class State { Normal, Hovered, Pressed };

QImage drawnButton(QAbstractButton *button, const QString &text, State state)
{
    button->setText(text);
    button->setAttribute(Qt::WA_UnderMouse, state == State::Hovered);
    button->setDown(state == State::Pressed);
    QImage image = drawn(button);
    button->setAttribute(Qt::WA_UnderMouse, false);
    button->setDown(false);
    return image;
}

QImage drawnCategory(TKVMainForm &form, int index, const QString &text, State state)
{
    form.GameCatToolbar->button(index)->setIconText(text);
    QToolButton *button = form.GameCatToolbar->buttonWidget(index);
    button->setAttribute(Qt::WA_UnderMouse, state == State::Hovered);
    button->setDown(state == State::Pressed);
    QImage image = drawn(button);
    button->setAttribute(Qt::WA_UnderMouse, false);
    button->setDown(false);
    return image;
}

// A row of the game list in one view mode; the window keeps row 2 selected.
QImage drawnGame(TKVMainForm &form, int mode, int row, const QString &text)
{
    form.GameListView->setViewMode(mode);
    TGameListModel *model = form.GameListView->model();
    model->gameAt(row)->Name = text;
    model->refreshRow(row);
    QAbstractItemView *view = form.GameListView->activeView();
    return drawn(view->viewport(), view->visualRect(model->index(row, 0)));
}

QImage drawnTreeItem(QTreeView *tree, const QModelIndex &index, const QString &text)
{
    tree->model()->setData(index, text);
    return drawn(tree->viewport(), tree->visualRect(index));
}

QImage drawnLabel(QLabel *label, const QString &text)
{
    label->setText(text);
    return drawn(label);
}

// One text role of the skins: draws a control of the windows in the state the role
// names, showing the given text.
using Probe = std::function<QImage(Windows &, const QString &)>;

struct Role
{
    QString name;
    Probe draw;
};

const QList<Role> &roles()
{
    using W = Windows;
    using S = QString;
    static const QList<Role> list{
        {u"window text"_s, [](W &w, const S &t) { return drawnLabel(w.showcase->label, t); }},
        {u"disabled text"_s,
         [](W &w, const S &t) { return drawnLabel(w.showcase->disabledLabel, t); }},
        {u"link text"_s,
         [](W &w, const S &t) {
             QString html = t;
             html.replace(u' ', u"&nbsp;"_s);
             return drawnLabel(w.showcase->link,
                               u"<a href=\"https://example.org/\">"_s + html + u"</a>"_s);
         }},
        {u"check box text"_s,
         [](W &w, const S &t) { return drawnButton(w.showcase->check, t, State::Normal); }},
        {u"disabled check box text"_s,
         [](W &w, const S &t) { return drawnButton(w.showcase->disabledCheck, t, State::Normal); }},
        {u"radio button text"_s,
         [](W &w, const S &t) { return drawnButton(w.showcase->radio, t, State::Normal); }},
        {u"group box title"_s,
         [](W &w, const S &t) {
             w.showcase->group->setTitle(t);
             return drawn(w.showcase->group);
         }},
        {u"edit text"_s,
         [](W &w, const S &t) {
             w.showcase->edit->setText(t);
             return drawn(w.showcase->edit);
         }},
        {u"Add Entry field text"_s,
         [](W &w, const S &t) {
             QLineEdit *edit = w.program->addForm()->NameEdit;
             edit->setText(t);
             return drawn(edit);
         }},
        {u"placeholder text"_s,
         [](W &w, const S &t) {
             w.showcase->placeholderEdit->setPlaceholderText(t);
             return drawn(w.showcase->placeholderEdit);
         }},
        {u"combo box text"_s,
         [](W &w, const S &t) {
             w.showcase->combo->setItemText(0, t);
             return drawn(w.showcase->combo);
         }},
        {u"tree text"_s,
         [](W &w, const S &t) {
             QStandardItemModel *model = w.showcase->treeModel;
             return drawnTreeItem(w.showcase->tree, model->index(1, 0, model->index(0, 0)), t);
         }},
        {u"tree selected text"_s,
         [](W &w, const S &t) {
             return drawnTreeItem(w.showcase->tree, w.showcase->tree->currentIndex(), t);
         }},
        {u"column header text"_s,
         [](W &w, const S &t) {
             w.showcase->treeModel->setHorizontalHeaderLabels({t});
             QHeaderView *header = w.showcase->tree->header();
             return drawn(header, QRect(0, 0, header->sectionSize(0), header->height()));
         }},
        {u"button text"_s,
         [](W &w, const S &t) { return drawnButton(w.showcase->cancelButton, t, State::Normal); }},
        {u"default button text"_s,
         [](W &w, const S &t) { return drawnButton(w.showcase->okButton, t, State::Normal); }},
        {u"disabled button text"_s,
         [](W &w, const S &t) {
             return drawnButton(w.showcase->disabledButton, t, State::Normal);
         }},
        {u"Start button text"_s,
         [](W &w, const S &t) { return drawnButton(w.form->StartButton, t, State::Normal); }},
        {u"Start button text under the mouse"_s,
         [](W &w, const S &t) { return drawnButton(w.form->StartButton, t, State::Hovered); }},
        {u"Start button text pressed"_s,
         [](W &w, const S &t) { return drawnButton(w.form->StartButton, t, State::Pressed); }},
        {u"menu bar text"_s, [](W &w, const S &t) { return drawnMenuTitle(*w.form, t, false); }},
        {u"menu bar text under the mouse"_s,
         [](W &w, const S &t) { return drawnMenuTitle(*w.form, t, true); }},
        {u"menu text"_s,
         [](W &w, const S &t) {
             w.form->MenuStartGame->setText(t);
             return drawnItem(w.form->MenuAction, w.form->MenuStartGame, false);
         }},
        {u"menu selected text"_s,
         [](W &w, const S &t) {
             w.form->MenuStartGame->setText(t);
             return drawnItem(w.form->MenuAction, w.form->MenuStartGame, true);
         }},
        {u"menu disabled text"_s,
         [](W &w, const S &t) {
             w.form->MenuQuit->setText(t);
             w.form->MenuQuit->setEnabled(false);
             QImage image = drawnItem(w.form->MenuAction, w.form->MenuQuit, false);
             w.form->MenuQuit->setEnabled(true);
             return image;
         }},
        {u"category button text"_s,
         [](W &w, const S &t) { return drawnCategory(*w.form, 1, t, State::Normal); }},
        {u"category button text under the mouse"_s,
         [](W &w, const S &t) { return drawnCategory(*w.form, 1, t, State::Hovered); }},
        {u"category button text pressed"_s,
         [](W &w, const S &t) { return drawnCategory(*w.form, 1, t, State::Pressed); }},
        {u"category button text checked"_s,
         [](W &w, const S &t) { return drawnCategory(*w.form, 0, t, State::Normal); }},
        {u"status bar text"_s, [](W &w, const S &t) { return drawnLabel(w.form->SBVersion, t); }},
        {u"status box text"_s,
         [](W &w, const S &t) {
             QListWidget *box = w.form->GameStatusListBox;
             box->item(1)->setText(t);
             return drawn(box->viewport(), box->visualItemRect(box->item(1)));
         }},
        {u"parameters field text"_s,
         [](W &w, const S &t) {
             w.form->GameParametersEdit->setText(t);
             return drawn(w.form->GameParametersEdit);
         }},
        {u"game list text"_s, [](W &w, const S &t) { return drawnGame(*w.form, 1, 0, t); }},
        {u"game list selected text, list view"_s,
         [](W &w, const S &t) { return drawnGame(*w.form, 1, 2, t); }},
        {u"game list selected text, icons view"_s,
         [](W &w, const S &t) { return drawnGame(*w.form, 0, 2, t); }},
        {u"game list selected text, details view"_s,
         [](W &w, const S &t) { return drawnGame(*w.form, 2, 2, t); }},
    };
    return list;
}

// How far apart two pictures are: the mean over their pixels of the distance
// between the two colours of each pixel (0 to 441).
double meanDifference(const QImage &a, const QImage &b)
{
    // Parts differ in size from skin to skin (borders, paddings): compared at one size.
    const QSize size(64, 16);
    const QImage x = a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            const int dr = qRed(p) - qRed(q), dg = qGreen(p) - qGreen(q), db = qBlue(p) - qBlue(q);
            sum += std::sqrt(double(dr * dr + dg * dg + db * db));
        }
    }
    return sum / (qint64(x.width()) * x.height());
}

// Collects the warnings Qt gives while it lives (style sheets that do not parse,
// unknown properties), except the offscreen platform's notes on what it cannot do.
class WarningCollector
{
public:
    WarningCollector() { s_messages.clear(), s_previous = qInstallMessageHandler(&collect); }
    ~WarningCollector() { qInstallMessageHandler(s_previous); }
    const QStringList &messages() const { return s_messages; }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !text.startsWith(u"This plugin does not support"_s))
            s_messages << text;
        s_previous(type, context, text);
    }
    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

class TestSkins : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void everySkinHasALook();
    void looksApplyWithoutWarnings_data();
    void looksApplyWithoutWarnings();
    void namesInAnyCaseUnknownChangeNothing();
    void defaultGivesBackThePlatformLook();
    void switchReachesEveryWindow();
    void switchDrawsNothingHalfway();
    void lookIsTheSameWhicheverCameBefore_data();
    void lookIsTheSameWhicheverCameBefore();
    void textIsReadable_data();
    void textIsReadable();
    void measureSeesPoorContrast();
    void controlOutlinesStandOut_data();
    void controlOutlinesStandOut();
    void measureSeesFaintOutlines();
    void listColoursWin_data();
    void listColoursWin();
    void skinMenuRecoloursTheLists();
    void noTwoSkinsAlike();
    void everyValueOfASkinIsUsed_data();
    void everyValueOfASkinIsUsed();

private:
    std::unique_ptr<Windows> m_windows;
    QString m_platformStyle;
    QPalette m_platformPalette;
};

void TestSkins::initTestCase()
{
    // A platform style other than Fusion, as most desktops have, so that switching
    // changes the style both ways.
    QApplication::setStyle(u"Windows"_s);
    // Before any skin: the platform's look, which "Default" must give back.
    m_platformStyle = QApplication::style()->name();
    m_platformPalette = QApplication::palette();
    QCOMPARE(AppliedSkin(), u"Default"_s);
    m_windows = std::make_unique<Windows>();
}

void TestSkins::cleanup()
{
    m_windows->form->KVSkin->setSkin(u"Default"_s);
    ApplySkin(u"Default"_s);
}

void TestSkins::everySkinHasALook()
{
    for (const QString &name : themedSkins()) {
        try {
            const SkinLook look = LoadSkinLook(name);
            QVERIFY2(!look.styleSheet.isEmpty(), qPrintable(name));
        } catch (const KelvaroError &error) {
            QFAIL(qPrintable(name + u": "_s + error.message()));
        }
    }
    // "Default" is the platform's look; it has no data of its own.
    QVERIFY_THROWS_EXCEPTION(KelvaroError, LoadSkinLook(u"Default"_s));
}

void TestSkins::looksApplyWithoutWarnings_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : skinNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSkins::looksApplyWithoutWarnings()
{
    QFETCH(QString, name);
    WarningCollector warnings;
    QVERIFY(ApplySkin(name));
    QCOMPARE(AppliedSkin(), name);
    // Style sheets are read when the widgets are polished and drawn.
    m_windows->form->grab();
    m_windows->showcase->grab();
    drawnItem(m_windows->form->MenuView, m_windows->form->MenuViewList, true);
    drawnItem(m_windows->form->TrayMenu, m_windows->form->TrayQuit, true);
    QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join(u'\n')));
}

void TestSkins::namesInAnyCaseUnknownChangeNothing()
{
    QVERIFY(ApplySkin(u"oFFICE2003"_s));
    QCOMPARE(AppliedSkin(), u"Office2003"_s);
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    QVERIFY(!sheet.isEmpty());

    for (const QString &name : {u"Office"_s, u""_s, u"Office2003 "_s, u"Default2"_s}) {
        QVERIFY2(!ApplySkin(name), qPrintable(name));
        QCOMPARE(AppliedSkin(), u"Office2003"_s);
        QCOMPARE(qApp->styleSheet(), sheet);
        QCOMPARE(QApplication::palette(), palette);
    }
    QVERIFY(ApplySkin(u"DEFAULT"_s));
    QCOMPARE(AppliedSkin(), u"Default"_s);
    QVERIFY(qApp->styleSheet().isEmpty());
}

void TestSkins::defaultGivesBackThePlatformLook()
{
    const QImage before = m_windows->form->grab().toImage();
    QVERIFY(ApplySkin(u"Tristan"_s));
    // The skins draw with Fusion (its scroll bars are 14 pixels wide, the Windows
    // style's 16).
    QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), 14);
    QVERIFY(ApplySkin(u"Zezio"_s));
    QVERIFY(m_windows->form->grab().toImage() != before);

    QVERIFY(ApplySkin(u"Default"_s));
    QCOMPARE(QApplication::style()->name(), m_platformStyle);
    QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent), 16);
    QCOMPARE(QApplication::palette(), m_platformPalette);
    QVERIFY(qApp->styleSheet().isEmpty());
    // The palette is the desktop's again, not one the program set.
    QVERIFY(!QCoreApplication::testAttribute(Qt::AA_SetPalette));
    QCOMPARE(m_windows->form->grab().toImage(), before);
}

void TestSkins::switchReachesEveryWindow()
{
    SkinShowcase hidden; // made before the switch, never shown
    hidden.setFont(probeFont());
    hidden.resize(m_windows->showcase->size());
    const QImage platform = hidden.grab().toImage();

    QVERIFY(ApplySkin(u"Roma"_s));
    SkinShowcase later; // made after it
    later.setFont(probeFont());
    later.resize(hidden.size());
    const QImage skinned = hidden.grab().toImage();
    QVERIFY(skinned != platform);
    QCOMPARE(later.grab().toImage(), skinned);

    // The category bar measures its buttons again: each as wide as the skin draws it.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    for (int i = 0; i < m_windows->form->GameCatToolbar->shownButtonCount(); ++i) {
        const QToolButton *button = m_windows->form->GameCatToolbar->buttonWidget(i);
        QCOMPARE(button->width(), button->sizeHint().width());
    }

    // The windows on the screen and the menus take the skin's palette at once.
    const QPalette roma = LoadSkinLook(u"Roma"_s).palette;
    // Links too, which a label colours when it is given its text.
    const QImage link = hidden.link->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int linkPixels = 0;
    for (int y = 0; y < link.height(); ++y)
        for (int x = 0; x < link.width(); ++x)
            linkPixels += QColor(link.pixel(x, y)) == roma.color(QPalette::Link) ? 1 : 0;
    QVERIFY2(linkPixels > 10, qPrintable(QString::number(linkPixels)));

    for (const QWidget *window :
         {static_cast<QWidget *>(m_windows->form),
          static_cast<QWidget *>(m_windows->showcase.get()), static_cast<QWidget *>(&hidden)})
        QCOMPARE(window->palette().color(QPalette::Window), roma.color(QPalette::Window));
    for (const QWidget *widget :
         {static_cast<QWidget *>(m_windows->form->TrayParametersField),
          static_cast<QWidget *>(m_windows->form->GameListView->activeView()),
          static_cast<QWidget *>(hidden.tree)})
        QCOMPARE(widget->palette().color(QPalette::Highlight), roma.color(QPalette::Highlight));
}

void TestSkins::switchDrawsNothingHalfway()
{
    // No window is drawn while the style, the palette and the style sheet change one
    // after the other: what the user sees goes from one skin to the next in one step.
    class PaintCounter : public QObject
    {
    public:
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    qApp->installEventFilter(&counter);
    for (const QString &skin : {u"Aluminum"_s, u"Zezio"_s, u"Default"_s, u"OfficeC"_s}) {
        QVERIFY(ApplySkin(skin));
        QCOMPARE(counter.paints, 0);
    }
    // Drawn when the event loop next runs.
    m_windows->form->update();
    QTRY_VERIFY(counter.paints > 0);
    qApp->removeEventFilter(&counter);
}

void TestSkins::lookIsTheSameWhicheverCameBefore_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("before");
    QTest::newRow("light after dark") << u"Whidbey"_s << u"Zezio"_s;
    QTest::newRow("dark after light") << u"SentimoX"_s << u"Xito"_s;
    QTest::newRow("flat after bevelled") << u"OfficeK"_s << u"OfficeC"_s;
    QTest::newRow("Default after a skin") << u"Default"_s << u"Stripes"_s;
}

void TestSkins::lookIsTheSameWhicheverCameBefore()
{
    // No colour of one skin stays behind in the next: the windows look as they do
    // when the skin is the first one chosen.
    QFETCH(QString, skin);
    QFETCH(QString, before);
    const auto pictures = [this] {
        // The layouts take the skin's sizes as the event loop would before drawing.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        QList<QImage> result{m_windows->form->grab().toImage(),
                             m_windows->showcase->grab().toImage(),
                             drawnItem(m_windows->form->TrayMenu, m_windows->form->TrayQuit, true)};
        return result;
    };
    QVERIFY(ApplySkin(u"Default"_s));
    QVERIFY(ApplySkin(skin));
    const QList<QImage> first = pictures();
    QVERIFY(ApplySkin(before));
    QVERIFY(ApplySkin(skin));
    const QList<QImage> after = pictures();
    for (qsizetype i = 0; i < first.size(); ++i) {
        QVERIFY2(first[i] == after[i], qPrintable(QString::number(i)));
    }
}

void TestSkins::textIsReadable_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("role");
    for (const QString &skin : themedSkins()) {
        for (int role = 0; role < roles().size(); ++role)
            QTest::addRow("%s, %s", qPrintable(skin), qPrintable(roles()[role].name))
                << skin << role;
    }
}

void TestSkins::textIsReadable()
{
    QFETCH(QString, skin);
    QFETCH(int, role);
    QVERIFY(ApplySkin(skin));
    const Probe &draw = roles()[role].draw;
    const QImage withBlanks = draw(*m_windows, Blanks);
    const QImage withText = draw(*m_windows, Text);
    const TextContrast contrast = MeasureTextContrast(withText, withBlanks);

    QVERIFY2(contrast.glyphPixels > 20,
             qPrintable(u"%1, %2: no text drawn (%3 pixels)"_s.arg(skin, roles()[role].name)
                            .arg(contrast.glyphPixels)));
    QVERIFY2(contrast.ratio >= 4.5,
             qPrintable(u"%1, %2: contrast %3:1, %4 on %5"_s.arg(skin, roles()[role].name)
                            .arg(contrast.ratio, 0, 'f', 2)
                            .arg(contrast.text.name(), contrast.background.name())));
}

void TestSkins::measureSeesPoorContrast()
{
    // The measurement itself: grey on grey is found out, black on white is not.
    QLabel label;
    label.setFont(probeFont());
    label.setStyleSheet(u"QLabel { background: #909090; color: #606060; }"_s);
    label.setText(Text);
    label.resize(label.sizeHint());
    const QImage poorText = label.grab().toImage();
    label.setText(Blanks);
    const TextContrast poor = MeasureTextContrast(poorText, label.grab().toImage());
    QVERIFY(poor.glyphPixels > 20);
    QCOMPARE(poor.text.name(), u"#606060"_s);
    QCOMPARE(poor.background.name(), u"#909090"_s);
    QVERIFY(poor.ratio < 2);

    label.setStyleSheet(u"QLabel { background: white; color: black; }"_s);
    label.setText(Text);
    const QImage goodText = label.grab().toImage();
    label.setText(Blanks);
    QCOMPARE(MeasureTextContrast(goodText, label.grab().toImage()).ratio, 21.0);
}

void TestSkins::controlOutlinesStandOut_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("ticked");
    for (const QString &skin : themedSkins()) {
        for (const QString &control : {u"check box"_s, u"radio button"_s}) {
            for (const bool ticked : {false, true})
                QTest::addRow("%s, %s%s", qPrintable(skin), qPrintable(control),
                              ticked ? ", ticked" : "")
                    << skin << control << ticked;
        }
    }
}

void TestSkins::controlOutlinesStandOut()
{
    // A check box or radio button is seen by its outline: at least 3:1 against what is
    // behind it, ticked or not, under every skin.
    QFETCH(QString, skin);
    QFETCH(QString, control);
    QFETCH(bool, ticked);
    QVERIFY(ApplySkin(skin));
    QAbstractButton *button = control == u"check box"_s
                                  ? static_cast<QAbstractButton *>(m_windows->showcase->check)
                                  : static_cast<QAbstractButton *>(m_windows->showcase->radio);
    const QString text = button->text();
    const bool wasChecked = button->isChecked();
    const auto restore = qScopeGuard([&] {
        button->setText(text);
        button->setChecked(wasChecked);
    });
    // The indicator alone: no caption beside it.
    button->setText(QString());
    button->setChecked(ticked);
    const QImage shown = drawn(button);
    QImage behind(shown.size(), QImage::Format_RGB32);
    QWidget *parent = button->parentWidget();
    parent->render(&behind, QPoint(), QRegion(button->geometry()), QWidget::DrawWindowBackground);

    const OutlineContrast outline = MeasureOutlineContrast(shown, behind);
    QVERIFY2(
        outline.controlPixels > 20,
        qPrintable(u"%1: no control drawn (%2 pixels)"_s.arg(skin).arg(outline.controlPixels)));
    QVERIFY2(outline.ratio >= 3.0,
             qPrintable(u"%1, %2: outline contrast %3:1, %4 on %5"_s.arg(skin, control)
                            .arg(outline.ratio, 0, 'f', 2)
                            .arg(outline.outline.name(), outline.background.name())));
}

void TestSkins::measureSeesFaintOutlines()
{
    // The measurement itself: a box outlined in the colour of its background hardly
    // shows; one outlined in black does; one whose outline is missing on one side
    // counts as that side.
    QWidget parent;
    parent.setStyleSheet(u"QWidget#parent { background: #2b2d30; }"_s);
    parent.setObjectName(u"parent"_s);
    parent.resize(40, 40);
    QWidget box(&parent);
    box.setObjectName(u"box"_s);
    box.setAttribute(Qt::WA_StyledBackground);
    box.setGeometry(10, 10, 16, 16);
    const auto measure = [&](const QString &border) {
        box.setStyleSheet(u"QWidget#box { background: #2b2d30; "_s + border + u" }"_s);
        QImage behind(box.size(), QImage::Format_RGB32);
        parent.render(&behind, QPoint(), QRegion(box.geometry()), QWidget::DrawWindowBackground);
        return MeasureOutlineContrast(drawn(&box), behind);
    };
    const OutlineContrast faint = measure(u"border: 1px solid #1f2023;"_s);
    QVERIFY(faint.controlPixels > 20);
    QVERIFY2(faint.ratio < 1.3, qPrintable(QString::number(faint.ratio)));
    QCOMPARE(faint.outline.name(), u"#1f2023"_s);
    QCOMPARE(faint.background.name(), u"#2b2d30"_s);
    QCOMPARE(measure(u"border: 1px solid white;"_s).ratio,
             ContrastRatio(Qt::white, QColor(0x2b2d30)));
    const OutlineContrast open = measure(u"border: 1px solid white; border-right: none;"_s);
    QVERIFY2(open.ratio < 1.3, qPrintable(QString::number(open.ratio)));
}

void TestSkins::listColoursWin_data()
{
    QTest::addColumn<QString>("skin");
    for (const QString &skin : skinNames())
        QTest::newRow(qPrintable(skin)) << skin;
}

void TestSkins::listColoursWin()
{
    QFETCH(QString, skin);
    const QColor background(0x20, 0x40, 0x30);
    const QColor text(0xf0, 0xe0, 0xa0);
    TKVMainForm &form = *m_windows->form;
    TKVAddForm &add = *m_windows->program->addForm();
    SkinShowcase &showcase = *m_windows->showcase;

    // The user's list colours and the skin, as the settings keep them, read at start.
    QMap<QString, QString> &stored = m_windows->store->values;
    stored[u"ListColor"_s] = u"$00304020"_s;
    stored[u"ListTextColor"_s] = u"$00A0E0F0"_s;
    stored[u"KVSkin"_s] = skin;
    // The fields of the other editor, in the colours as the Add Entry window takes them.
    const QList<QWidget *> editorFields{showcase.edit, showcase.tree};
    QList<QPalette> saved;
    for (QWidget *field : editorFields) {
        saved << field->palette();
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Text, text);
        field->setPalette(palette);
    }
    const auto restore = qScopeGuard([&] {
        stored[u"ListColor"_s] = u"clWindow"_s;
        stored[u"ListTextColor"_s] = u"clWindowText"_s;
        stored[u"KVSkin"_s] = u"Default"_s;
        form.LoadSettings();
        for (qsizetype i = 0; i < editorFields.size(); ++i)
            editorFields[i]->setPalette(saved[i]);
    });
    form.LoadSettings();
    QCOMPARE(AppliedSkin(), skin);
    // Opened again, it takes the list colours.
    add.hide();
    add.show();

    const QStringList probes{
        u"game list text"_s,       u"status box text"_s, u"parameters field text"_s,
        u"Add Entry field text"_s, u"edit text"_s,       u"tree text"_s};
    for (const QString &roleName : probes) {
        const auto role = std::find_if(roles().cbegin(), roles().cend(),
                                       [&](const Role &r) { return r.name == roleName; });
        QVERIFY(role != roles().cend());
        const QImage withBlanks = role->draw(*m_windows, Blanks);
        const TextContrast drawnText =
            MeasureTextContrast(role->draw(*m_windows, Text), withBlanks);
        QVERIFY2(drawnText.glyphPixels > 20, qPrintable(roleName));
        // The glyphs in the text colour, on the background colour wherever they stand.
        QVERIFY2(drawnText.text == text && drawnText.background == background,
                 qPrintable(u"%1: %2 on %3"_s.arg(roleName, drawnText.text.name(),
                                                  drawnText.background.name())));
    }
}

void TestSkins::skinMenuRecoloursTheLists()
{
    // With the list colours at their defaults (the system's window colours), the list
    // and the fields take the colours of each skin chosen in the "&Skin" submenu, the
    // Add Entry window's fields too while it is open.
    TKVMainForm &form = *m_windows->form;
    TKVAddForm &add = *m_windows->program->addForm();
    QVERIFY(add.isVisible());
    for (const QString &skin : {u"NexosX"_s, u"Whidbey"_s, u"Zezio"_s, u"Default"_s}) {
        form.findChild<QAction *>(u"MenuSkin"_s + skin)->trigger();
        QCOMPARE(form.KVSkin->currentName(), skin);
        QCOMPARE(AppliedSkin(), skin);
        const QPalette palette = QApplication::palette();
        for (const QWidget *field : {static_cast<QWidget *>(form.GameListView->activeView()),
                                     static_cast<QWidget *>(form.GameStatusListBox),
                                     static_cast<QWidget *>(form.GameParametersEdit),
                                     static_cast<QWidget *>(add.NameEdit)}) {
            QCOMPARE(field->palette().color(QPalette::Base), palette.color(QPalette::Base));
            QCOMPARE(field->palette().color(QPalette::Text), palette.color(QPalette::Text));
        }
    }
}

void TestSkins::noTwoSkinsAlike()
{
    // What a user tells skins apart by: the bars, the buttons, the menus and the
    // selection, each compared as drawn.
    TKVMainForm &form = *m_windows->form;
    form.GameListView->setViewMode(1);
    struct Signature
    {
        QString skin;
        QList<QImage> parts;
    };
    QList<Signature> signatures;
    for (const QString &skin : skinNames()) {
        QVERIFY(ApplySkin(skin));
        QAbstractItemView *view = form.GameListView->activeView();
        signatures << Signature{
            skin,
            {
                drawn(form.MainMenuToolbar),
                drawn(form.GameCatToolbar),
                drawn(form.GameCatToolbar->buttonWidget(0)),
                drawn(form.StartButton),
                drawn(form.StatusBar),
                drawn(form.MainPanel, QRect(0, 0, form.MainPanel->width(), 6)),
                drawn(view->viewport(), view->visualRect(view->model()->index(2, 0))),
                drawnItem(form.MenuAction, form.MenuStartGame, true),
                drawnItem(form.MenuAction, form.MenuOpenDir, false),
            }};
    }
    // Alike: fewer than three of the parts clearly apart.
    for (qsizetype i = 0; i < signatures.size(); ++i) {
        for (qsizetype j = i + 1; j < signatures.size(); ++j) {
            QStringList apart;
            int distinct = 0;
            for (qsizetype part = 0; part < signatures[i].parts.size(); ++part) {
                const double d =
                    meanDifference(signatures[i].parts[part], signatures[j].parts[part]);
                apart << QString::number(d, 'f', 0);
                distinct += d > 30 ? 1 : 0;
            }
            QVERIFY2(distinct >= 3,
                     qPrintable(u"%1 and %2 look alike; their parts are %3 apart"_s.arg(
                         signatures[i].skin, signatures[j].skin, apart.join(u", "_s))));
        }
    }
}

void TestSkins::everyValueOfASkinIsUsed_data()
{
    QTest::addColumn<QString>("skin");
    for (const QString &skin : themedSkins())
        QTest::newRow(qPrintable(skin)) << skin;
}

void TestSkins::everyValueOfASkinIsUsed()
{
    // A value that nothing names is a misspelt one, and the look it meant is missing.
    QFETCH(QString, skin);
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString sheet = read(u":/ui/skins/skin.qss"_s);
    const QString defaults = read(u":/ui/skins/skin.defaults"_s);
    const QString own = read(u":/ui/skins/%1.skin"_s.arg(skin));
    QVERIFY(!sheet.isEmpty() && !own.isEmpty());
    const SkinFile file = ParseSkinFile(own);
    for (auto value = file.values.cbegin(); value != file.values.cend(); ++value) {
        const QString reference = u'@' + value.key();
        const auto named = [&](const QString &text) {
            for (qsizetype at = text.indexOf(reference); at >= 0;
                 at = text.indexOf(reference, at + 1)) {
                const qsizetype end = at + reference.size();
                if (end >= text.size() || !(text.at(end).isLetterOrNumber() ||
                                            text.at(end) == u'-' || text.at(end) == u'_'))
                    return true;
            }
            return false;
        };
        QVERIFY2(named(sheet) || named(defaults) || named(own),
                 qPrintable(u"%1: nothing names %2"_s.arg(skin, reference)));
    }
}

KELVARO_TEST_MAIN(TestSkins)
#include "tst_skins.moc"
