#include "mrs/graphsui/tfkvmainw.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "mrs/file_io.h"
#include "mrs/graphs/graph_pictures.h"
#include "mrs/graphs/graph_render.h"
#include "mrs/graphs/layout_file.h"
#include "mrs/graphs/loaders.h"
#include "mrs/graphsui/small_windows.h"
#include "mrs/graphsui/tfkvgraphcontrol.h"
#include "mrs/graphsui/tfkvgraphic.h"
#include "mrs/graphsui/tfuaxes.h"
#include "mrs/inversion/run_parameters.h"
#include "mrs/paths.h"
#include "mrs/text_reader.h"
#include "mrs/ui/err_window.h"
#include "mrs/ui/file_dialog.h"
#include "mrs/ui/open_file_window.h"
#include "mrs/ui/page_setup.h"
#include "mrs/ui/picture_file.h"
#include "mrs/ui/picture_print.h"
#include "mrs/ui/qpainter_canvas.h"
#include "mrs/ui/window_place.h"

#ifdef MRS_HAVE_INVERSION_UI
#include "mrs/inversionui/run_inversion_command.h"
#endif

namespace mrs::graphsui {
namespace {

using namespace mrs::graphs;

constexpr const char* kLayoutFilter = "KV_Graph configuration files (*.kvg)|*.kvg|All files (*.*)|*.*";
constexpr const char* kResultsFilter = "QUARN inversion results (*.qov)|*.qov|All files (*.*)|*.*";
constexpr const char* kSignalsFilter = "QUARN files (*.f*)|*.f*|All files (*.*)|*.*";
constexpr const char* kPictureFilter = "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*";
constexpr const char* kWelcome = "Welcome to QUARN virtual world. Stay with us.";

QString q(const std::string& s) { return QString::fromStdString(s); }

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

WindowRect rectOf(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }
QRect qrect(const WindowRect& r) { return {r.left, r.top, r.width, r.height}; }

std::string parameterFile() { return mrs::parameterFilePath(mrs::inversion::kRunParameterFileName); }

// The path with its last four characters replaced (".qov" -> ".inp").
std::string withLastFour(const std::string& path, const char* ext) {
    return (path.size() >= 4 ? path.substr(0, path.size() - 4) : path) + ext;
}

bool endsWithNoCase(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    return QString::fromStdString(s.substr(s.size() - tail.size())).compare(q(tail), Qt::CaseInsensitive) == 0;
}

}  // namespace

TFKVMainW::TFKVMainW(MainWindowOptions options) : options_(std::move(options)) {
    setObjectName(QStringLiteral("TFKVMainW"));
    setWindowTitle(QStringLiteral("QUARN 1D inversion"));
    resize(350, 209);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    ETime = new QLineEdit(central);
    ETime->setObjectName(QStringLiteral("ETime"));
    ETime->setReadOnly(true);
    ETime->setVisible(false);
    layout->addWidget(Memo1);
    layout->addWidget(ETime);
    setCentralWidget(central);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFKVMainW::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TFKVMainW::Timer2Timer);
    buildMenus();
    // Narrower, the menu bar would fold its last menus behind an overflow button.
    setMinimumWidth(menuBar()->sizeHint().width());
    startUp();
}

TFKVMainW::~TFKVMainW() {
    closing_ = true;
    for (TFKVGraphic*& w : windows_) {
        delete w;
        w = nullptr;
    }
    delete controlBar_;
    controlBar_ = nullptr;
}

QAction* TFKVMainW::item(QMenu* menu, const char* name, const QString& caption,
                         void (TFKVMainW::*handler)(), const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // The graph windows and the control bar reach the main menu's shortcuts too.
        a->setShortcutContext(Qt::ApplicationShortcut);
        addAction(a);  // a shortcut of a submenu's item is live only on a shown widget
    }
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void TFKVMainW::buildMenus() {
    QMenuBar* bar = menuBar();
    MFile = bar->addMenu(QStringLiteral("File"));
    MFile->setObjectName(QStringLiteral("MFile"));
    QMenu* quarn = MFile->addMenu(QStringLiteral("load QUARN data"));
    quarn->setObjectName(QStringLiteral("QUAFiles"));
    item(quarn, "inversionresults1", QStringLiteral("inversion results"), &TFKVMainW::inversionresults1Click,
         QKeySequence(Qt::CTRL | Qt::Key_N));
    item(quarn, "signals1", QStringLiteral("signals"), &TFKVMainW::signals1Click,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    MFile->addSeparator();
    item(MFile, "PrSelGR", QStringLiteral("print selected GRAPH"), &TFKVMainW::PrSelGRClick,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    item(MFile, "PrAllGR", QStringLiteral("print all GRAPHs"), &TFKVMainW::PrAllGRClick,
         QKeySequence(Qt::CTRL | Qt::Key_P));
    MFile->addSeparator();
    item(MFile, "configureimpression1", QStringLiteral("print options"),
         &TFKVMainW::configureimpression1Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    item(MFile, "PrinterSetup", QStringLiteral("printer setup"), &TFKVMainW::PrinterSetupClick);
    MFile->addSeparator();
    item(MFile, "saveselGR", QStringLiteral("save image of selected GRAPH"), &TFKVMainW::saveselGRClick,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    item(MFile, "saveallGR", QStringLiteral("save image of all GRAPHs"), &TFKVMainW::saveallGRClick,
         QKeySequence(Qt::CTRL | Qt::Key_S));
    MFile->addSeparator();
    item(MFile, "KVGCloseGRAPH", QStringLiteral("close GRAPH"), &TFKVMainW::KVGCloseGRAPHClick);
    item(MFile, "KVGCloseAll", QStringLiteral("close all GRAPHs"), &TFKVMainW::KVGCloseAllClick);
    MFile->addSeparator();
    item(MFile, "Exit1", QStringLiteral("Exit"), &TFKVMainW::Exit1Click, QKeySequence(Qt::Key_F10));

    MRun = bar->addMenu(QStringLiteral("Run "));
    MRun->setObjectName(QStringLiteral("MRun"));
    item(MRun, "RunInversion", QStringLiteral("Run Inversion"), &TFKVMainW::RunInversionClick,
         QKeySequence(Qt::Key_F5));

    MSetup = bar->addMenu(QStringLiteral("Configuration"));
    MSetup->setObjectName(QStringLiteral("MSetup"));
    item(MSetup, "ReadConf", QStringLiteral("load configuration"), &TFKVMainW::ReadConfClick);
    item(MSetup, "LoadModelConf", QStringLiteral("load model"), &TFKVMainW::LoadModelConfClick);
    MSetup->addSeparator();
    item(MSetup, "SaveCurrentConf", QStringLiteral("save current configuration"), &TFKVMainW::SaveCurrentConfClick);
    item(MSetup, "SaveModelConf", QStringLiteral("save as a model"), &TFKVMainW::SaveModelConfClick);
    MSetup->addSeparator();
    item(MSetup, "DefaultConf", QStringLiteral("default configuration"), &TFKVMainW::DefaultConfClick);

    MGraphics = bar->addMenu(QStringLiteral("Graphics"));
    MGraphics->setObjectName(QStringLiteral("MGraphics"));
    const int groups[][7] = {{0, 1, 2, 3, 4, 5, -1}, {6, 7, 25, -1}, {9, 10, 11, 12, 8, -1},
                             {13, 14, 15, 16, 17, 18, -1}, {19, 20, 21, 22, 23, 24, 26}};
    bool firstGroup = true;
    for (const auto& group : groups) {
        if (!firstGroup) MGraphics->addSeparator();
        firstGroup = false;
        for (int kind : group) {
            if (kind < 0) break;
            const KindMenuItem& mi = kindMenuItem(kind);
            QAction* a = MGraphics->addAction(QString::fromLatin1(mi.caption));
            a->setObjectName(QString::fromLatin1(mi.name));
            a->setCheckable(true);
            a->setEnabled(mi.enabled);
            connect(a, &QAction::triggered, this, [this, kind] { GraphicsItemClick(kind); });
            graphicsItems[static_cast<std::size_t>(kind)] = a;
        }
    }

    Windows1 = bar->addMenu(QStringLiteral("Windows"));
    Windows1->setObjectName(QStringLiteral("Windows1"));
    item(Windows1, "NewGraph", QStringLiteral("open new window"), &TFKVMainW::NewGraphClick);
    OpenContrWindow = item(Windows1, "OpenContrWindow", QStringLiteral("open control bar"),
                           &TFKVMainW::OpenContrWindowClick);
    Windows1->addSeparator();
    item(Windows1, "seemainwind", QStringLiteral("see main window"), &TFKVMainW::seemainwindClick,
         QKeySequence(Qt::Key_F3));
    item(Windows1, "seecontrbar", QStringLiteral("see control bar"), &TFKVMainW::seecontrbarClick,
         QKeySequence(Qt::Key_F4));
    item(Windows1, "CascadeGraph", QStringLiteral("cascade"), &TFKVMainW::CascadeGraphClick);
    item(Windows1, "ArrangeGraph", QStringLiteral("arrange"), &TFKVMainW::ArrangeGraphClick);
    KVGFormActivate = Windows1->addMenu(QStringLiteral("set focus"));
    KVGFormActivate->setObjectName(QStringLiteral("KVGFormActivate"));
    for (int i = 1; i <= kMaxWindows; ++i) {
        QAction* a = KVGFormActivate->addAction(QStringLiteral("Graphic"));
        a->setObjectName(QStringLiteral("GRF%1").arg(i));
        a->setData(i);
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { GRFClick(i); });
        GRF[static_cast<std::size_t>(i)] = a;
    }
}

// ---------------------------------------------------------------------------------------
// Start-up, clock, shutdown

void TFKVMainW::startUp() {
    showStartWindow(options_.startWindowMs);
    startTime_ = nowSeconds();
    Memo1->setPlainText(QString::fromLatin1(kWelcome));
    // The roll flags are the check marks as designed; the default roll is their copy.
    setCheckMarks();
    configurationPath_ = mrs::parameterFilePath("\\qua_invg.kvg");
    if (fileExists(configurationPath_)) {
        loadConfiguration(configurationPath_);
    } else {
        DefaultConfClick();
    }
    setCheckMarks();
    Timer1->start();
    Timer2->start();
}

void TFKVMainW::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    rememberedScreen_ = screenSize();
    setWindowState(Qt::WindowNoState);
    // Bounds are frames: the title bar at the top of the screen, not above it. The window is
    // at least as wide as its menu bar, so that every menu shows.
    const QRect mainFrame = mrs::ui::frameFor(this, QRect(20, 5, 280, 210));
    mrs::ui::placeByFrame(this, mainFrame);
    model_.layout.mainWindowRect = rectOf(mainFrame);
    // The control bar stands right of the main window, with the same gap when the main window
    // had to be wider.
    model_.layout.controlBarRect = {std::max(310, mainFrame.left() + mainFrame.width() + 10), 5, 70, 435};
    if (model_.layout.controlBarState == kBarFromLayout && controlBar_) {
        mrs::ui::placeByFrame(controlBar_, qrect(model_.layout.controlBarRect));
    }
    // The graph windows were shown before; the main window comes on top of them, with the focus.
    seemainwindClick();
}

QSize TFKVMainW::screenSize() const {
    if (!rememberedScreen_.isEmpty()) return rememberedScreen_;
    if (!options_.screenSize.isEmpty()) return options_.screenSize;
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
    return {1024, 768};
}

QString TFKVMainW::elapsedText(long long e) {
    long long hours = e / 3600;
    long long minutes = (e - hours * 3600) / 60;
    if (minutes == 60) {
        minutes = 0;
        ++hours;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld", hours, minutes);
    return QString::fromLatin1(text);
}

void TFKVMainW::Timer1Timer() { ETime->setText(elapsedText(nowSeconds() - startTime_)); }

void TFKVMainW::Timer2Timer() { recordRects(); }

void TFKVMainW::recordRects() {
    std::vector<WindowRect> bounds;
    for (int i = 1; i <= windowCount(); ++i) {
        bounds.push_back(windows_[static_cast<std::size_t>(i)] ? rectOf(mrs::ui::placedFrame(windows_[static_cast<std::size_t>(i)]))
                                                               : model_.slot(i).rect);
    }
    recordWindowRects(model_, bounds);
}

void TFKVMainW::Exit1Click() { close(); }

void TFKVMainW::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    Timer2->stop();
    closing_ = true;
    for (TFKVGraphic*& w : windows_) {
        delete w;
        w = nullptr;
    }
    delete controlBar_;
    controlBar_ = nullptr;
    hide();
    showExitWindow(options_.exitWindowMs);
    event->accept();
}

// ---------------------------------------------------------------------------------------
// Drawing

TFKVGraphic* TFKVMainW::graphWindow(int number) const {
    return isValidWindow(number) ? windows_[static_cast<std::size_t>(number)] : nullptr;
}

bool TFKVMainW::hasCurrentWindow() const {
    return windowCount() >= 1 && graphWindow(model_.layout.currentWindow) != nullptr;
}

void TFKVMainW::drawWindow(int number) {
    TFKVGraphic* w = graphWindow(number);
    if (!w || closing_) return;
    PaintBox* box = w->PBGraph1;
    box->resetImage();
    QImage& image = box->image();
    {
        QPainter painter(&image);
        mrs::ui::QPainterCanvas canvas(painter, mrs::ui::kScreenFontHeight, &image);
        model_.target.canvas = &canvas;
        model_.target.mode = DrawMode::Screen;
        model_.target.left = 0;
        model_.target.top = 0;
        // The graph counts in logical pixels; the painter maps them to the picture's.
        model_.target.width = std::max(1, box->width());
        model_.target.height = std::max(1, box->height());
        drawGraph(model_, model_.slot(number).kind, number);
        model_.target.canvas = nullptr;
    }
    const QString title = q(model_.kind(model_.slot(number).kind).title);
    w->setWindowTitle(title);
    GRF[static_cast<std::size_t>(number)]->setText(title);
    GRF[static_cast<std::size_t>(number)]->setData(number);
    // Whatever frame the mouse had drawn is gone with the old picture.
    if (number == model_.layout.currentWindow) mouse_.frame = {};
    box->update();
}

void TFKVMainW::paintGraph(int number) {
    if (!graphWindow(number) || closing_) return;
    restoreWindowLimits(model_, number);
    drawWindow(number);
    if (number <= windowCount()) {
        storeWindowLimits(model_, number);
        model_.slot(number).rect = rectOf(mrs::ui::placedFrame(graphWindow(number)));
    }
}

void TFKVMainW::redrawCurrent() {
    if (!hasCurrentWindow()) return;
    drawWindow(model_.layout.currentWindow);
    storeKindLimits(model_, model_.layout.currentWindow, model_.layout.currentKind);
}

void TFKVMainW::redrawAllWindows() {
    for (int i = windowCount(); i >= 1; --i) {
        graphActivated(i);
        paintGraph(i);
    }
}

// ---------------------------------------------------------------------------------------
// Windows

void TFKVMainW::graphActivated(int number) {
    if (closing_ || !graphWindow(number) || number > windowCount()) return;
    if (controlBar_) controlBar_->leave();
    model_.layout.currentWindow = number;
    restoreWindowLimits(model_, number);
    model_.layout.currentKind = model_.slot(number).kind;
    if (controlBar_) controlBar_->CBAuto->setChecked(model_.slot(number).autoFlag);
}

void TFKVMainW::focusGraph(int number) {
    TFKVGraphic* w = graphWindow(number);
    if (!w) return;
    graphActivated(number);
    w->raise();
    w->activateWindow();
}

TFKVGraphic* TFKVMainW::createGraphWindow(int number) {
    auto* w = new TFKVGraphic(this, number);
    windows_[static_cast<std::size_t>(number)] = w;
    GRF[static_cast<std::size_t>(number)]->setVisible(true);
    GRF[static_cast<std::size_t>(number)]->setText(w->windowTitle());
    // The main window must be able to stand above its graph windows.
    mrs::ui::stackIndependently(w);
    w->show();
    return w;
}

void TFKVMainW::createLayoutWindows(bool openBar) {
    const int n = windowCount();
    for (int i = n; i >= 1; --i) {
        createGraphWindow(i);
        model_.layout.currentWindow = i;
        if (i == n && openBar) openControlBar(kBarFromLayout);
    }
    for (int i = n; i >= 1; --i) {
        mrs::ui::placeByFrame(graphWindow(i), qrect(model_.slot(i).rect));
        focusGraph(i);
    }
    seemainwindClick();
}

void TFKVMainW::closeAllWindows() {
    for (int i = windowCount(); i >= 1; --i) {
        focusGraph(i);
        if (TFKVGraphic* w = graphWindow(i)) w->close();
    }
    if (controlBar_) controlBar_->close();
}

void TFKVMainW::graphClosed(TFKVGraphic* window) {
    if (closing_) return;
    const int c = window->tag();
    const int n = windowCount();
    if (!isValidWindow(c) || c > n || windows_[static_cast<std::size_t>(c)] != window) return;
    TFKVGraphic* last = windows_[static_cast<std::size_t>(n)];
    last->setTag(c);
    GRF[static_cast<std::size_t>(n)]->setVisible(false);
    GRF[static_cast<std::size_t>(c)]->setData(c);
    moveWindowState(model_, n, c);
    windows_[static_cast<std::size_t>(c)] = last;
    if (c != n) windows_[static_cast<std::size_t>(n)] = nullptr;
    if (c == n) windows_[static_cast<std::size_t>(c)] = nullptr;
    model_.layout.currentKind = model_.slot(c).kind;
    model_.layout.windowCount = n - 1;
    if (model_.layout.currentWindow > n - 1) model_.layout.currentWindow = n - 1;
    if (n - 1 == 0) {
        if (controlBar_) controlBar_->close();
        OpenContrWindow->setEnabled(true);
    }
    redrawAllWindows();
}

void TFKVMainW::NewGraphClick() {
    const int n = windowCount();
    if (n >= kMaxWindows) return;
    model_.layout.windowCount = n + 1;
    if (n + 1 == 1) {
        resetGraphKinds(model_);
        model_.layout.currentKind = 0;
    }
    TFKVGraphic* w = createGraphWindow(n + 1);
    GraphWindowState& s = model_.slot(n + 1);
    s.autoFlag = true;
    s.kind = 0;
    s.rect = rectOf(mrs::ui::placedFrame(w));
    storeWindowLimits(model_, n + 1);
    focusGraph(n + 1);
}

void TFKVMainW::openControlBar(int state) {
    if (controlBar_) return;
    model_.layout.controlBarState = state;
    controlBar_ = new TFKVGraphControl(this);
    mrs::ui::stackIndependently(controlBar_);
    mrs::ui::markAsToolBar(controlBar_);
    const WindowRect& r = model_.layout.controlBarRect;
    if (r.width > 0 && r.height > 0) {
        mrs::ui::placeByFrame(controlBar_, QRect(r.left, r.top, r.width, r.height));
    }
    OpenContrWindow->setEnabled(false);
    controlBar_->show();
}

void TFKVMainW::OpenContrWindowClick() {
    if (windowCount() < 1 || controlBar_) return;
    openControlBar(kBarFromMenu);
}

void TFKVMainW::controlBarShown() {
    if (!controlBar_) return;
    const WindowRect& r = model_.layout.controlBarRect;
    if (model_.layout.controlBarState == kBarFromLayout && r.width > 0 && r.height > 0) {
        controlBar_->move(r.left, r.top);
    }
    controlBar_->enableRollButtons();
    if (hasCurrentWindow()) controlBar_->CBAuto->setChecked(model_.slot(model_.layout.currentWindow).autoFlag);
    controlBar_->enableLimitButtons();
    redrawCurrent();
}

void TFKVMainW::controlBarDeactivated() {
    if (controlBar_ && hasCurrentWindow()) {
        model_.slot(model_.layout.currentWindow).autoFlag = controlBar_->CBAuto->isChecked();
    }
}

void TFKVMainW::controlBarClosed() {
    if (controlBar_) model_.layout.controlBarRect = rectOf(mrs::ui::placedFrame(controlBar_));
    controlBar_ = nullptr;
    OpenContrWindow->setEnabled(true);
    model_.layout.controlBarState = kBarClosed;
}

void TFKVMainW::seemainwindClick() {
    raise();
    activateWindow();
}

void TFKVMainW::seecontrbarClick() {
    if (!controlBar_) return;
    controlBar_->raise();
    controlBar_->activateWindow();
}

void TFKVMainW::CascadeGraphClick() {
    int v = 60;
    for (int i = windowCount(); i >= 1; --i) {
        focusGraph(i);
        mrs::ui::placeByFrame(graphWindow(i), QRect(v - 40, v, 450, 450));
        v += 25;
    }
    seemainwindClick();
}

void TFKVMainW::ArrangeGraphClick() {
    const int n = windowCount();
    if (n < 1) return;
    int w = screenSize().width() - 85;
    int h = screenSize().height() - 85;
    if (n == 1) {
        focusGraph(1);
        mrs::ui::placeByFrame(graphWindow(1), QRect(5, 50, w, h));
        seemainwindClick();
        return;
    }
    if (n == 2) {
        const int half = static_cast<int>(w * 0.5);
        focusGraph(2);
        mrs::ui::placeByFrame(graphWindow(2), QRect(5, 50, half, h));
        focusGraph(1);
        mrs::ui::placeByFrame(graphWindow(1), QRect(5 + half, 50, half, h));
        seemainwindClick();
        return;
    }
    const int columns = (n + 1) / 2;
    h /= 2;
    w /= columns;
    int left = 5, top = 50;
    for (int i = n, k = 0; i >= 1; --i, ++k) {
        focusGraph(i);
        mrs::ui::placeByFrame(graphWindow(i), QRect(left, top, w, h));
        if (k % 2 == 0) {
            top += h;
        } else {
            top -= h;
            left += w;
        }
    }
    seemainwindClick();
}

void TFKVMainW::KVGCloseGRAPHClick() {
    if (hasCurrentWindow()) graphWindow(model_.layout.currentWindow)->close();
}

void TFKVMainW::KVGCloseAllClick() {
    for (int i = windowCount(); i >= 1; --i) {
        if (TFKVGraphic* w = graphWindow(i)) w->close();
    }
}

void TFKVMainW::GRFClick(int entry) {
    QAction* a = GRF[static_cast<std::size_t>(entry)];
    if (a->isVisible() && a->isChecked()) a->setChecked(false);
    focusGraph(a->data().toInt());
}

// ---------------------------------------------------------------------------------------
// "Graphics" and the control bar

void TFKVMainW::setCheckMarks() {
    for (int k = 0; k < kKindCount; ++k) {
        graphicsItems[static_cast<std::size_t>(k)]->setChecked(model_.layout.rollFlags[static_cast<std::size_t>(k)] != 0);
    }
}

void TFKVMainW::takeRollFlagsFromMenu() {
    for (int k = 0; k < kKindCount; ++k) {
        model_.layout.rollFlags[static_cast<std::size_t>(k)] = graphicsItems[static_cast<std::size_t>(k)]->isChecked() ? 1 : 0;
    }
}

void TFKVMainW::GraphicsItemClick(int kind) {
    QAction* a = graphicsItems[static_cast<std::size_t>(kind)];
    if (controlBar_ && controlBar_->rollMode()) {
        // The action has toggled its check mark: the kind joins or leaves the roll.
        model_.layout.rollFlags[static_cast<std::size_t>(kind)] = a->isChecked() ? 1 : 0;
        return;
    }
    a->setChecked(model_.layout.rollFlags[static_cast<std::size_t>(kind)] != 0);
    if (!hasCurrentWindow()) return;
    model_.layout.currentKind = kind;
    model_.slot(model_.layout.currentWindow).kind = kind;
    redrawCurrent();
}

void TFKVMainW::rollClick(int direction) {
    if (!hasCurrentWindow()) return;
    takeRollFlagsFromMenu();
    const int kind = rollKind(model_.layout.rollFlags, model_.layout.currentKind, direction);
    model_.layout.currentKind = kind;
    model_.slot(model_.layout.currentWindow).kind = kind;
    redrawCurrent();
}

void TFKVMainW::CBAutoClick() {
    if (!controlBar_) return;
    controlBar_->enableLimitButtons();
    // The current window follows the box at once, not only when the focus leaves the bar:
    // "x+" right after unchecking it must act on fixed limits.
    if (hasCurrentWindow()) model_.slot(model_.layout.currentWindow).autoFlag = controlBar_->CBAuto->isChecked();
    if (controlBar_->CBAuto->isChecked() && controlBar_->tag() == 1 && hasCurrentWindow()) {
        autoLimits(model_.kind(model_.layout.currentKind));
        redrawCurrent();
    }
}

void TFKVMainW::zoomClick(ZoomButton button) {
    if (!hasCurrentWindow()) return;
    zoomView(model_.kind(model_.layout.currentKind), button);
    redrawCurrent();
}

void TFKVMainW::shiftClick(ShiftButton button) {
    if (!hasCurrentWindow()) return;
    shiftView(model_.kind(model_.layout.currentKind), button);
    redrawCurrent();
}

void TFKVMainW::BDataClick() {
    if (!hasCurrentWindow()) return;
    autoLimits(model_.kind(model_.layout.currentKind));
    redrawCurrent();
}

void TFKVMainW::BUsersClick() {
    if (!hasCurrentWindow()) return;
    model_.layout.currentKind = model_.slot(model_.layout.currentWindow).kind;
    GraphKind& k = model_.kind(model_.layout.currentKind);
    TFUAxes axes({k.view.xmin, k.view.xmax, k.view.ymin, k.view.ymax}, this);
    axes.exec();
    const AxesValues& v = axes.exchange();
    k.view = {static_cast<float>(v.xmin), static_cast<float>(v.xmax), static_cast<float>(v.ymin),
              static_cast<float>(v.ymax)};
    redrawCurrent();
}

void TFKVMainW::BMemPlusClick() {
    if (!hasCurrentWindow()) return;
    GraphKind& k = model_.kind(model_.layout.currentKind);
    k.memory = k.view;
    storeKindLimits(model_, model_.layout.currentWindow, model_.layout.currentKind);
}

void TFKVMainW::BMemMinusClick() {
    if (!hasCurrentWindow()) return;
    GraphKind& k = model_.kind(model_.layout.currentKind);
    k.view = k.memory;
    redrawCurrent();
}

// ---------------------------------------------------------------------------------------
// Mouse on a graph

// Draws on the picture of the window's paint box, as the mouse does between two redraws.
void TFKVMainW::paintOnBox(TFKVGraphic* window, const std::function<void(Canvas&)>& draw) {
    QImage& image = window->PBGraph1->image();
    {
        QPainter painter(&image);
        mrs::ui::QPainterCanvas canvas(painter, mrs::ui::kScreenFontHeight, &image);
        draw(canvas);
    }
    window->PBGraph1->update();
}

void TFKVMainW::toggleFrame(TFKVGraphic* window) {
    paintOnBox(window, [this](Canvas& canvas) {
        toggleZoomFrame(canvas, mouse_.frame[0], mouse_.frame[2], mouse_.frame[1], mouse_.frame[3]);
    });
}

void TFKVMainW::drawReadout(TFKVGraphic* window, QPoint p) {
    paintOnBox(window, [this, p](Canvas& canvas) {
        model_.target.canvas = &canvas;
        drawCursorReadout(model_, model_.layout.currentKind, p.x(), p.y());
        model_.target.canvas = nullptr;
    });
}

void TFKVMainW::graphMouseDown(TFKVGraphic* window, QMouseEvent* e) {
    graphActivated(window->tag());
    mouse_.frame = {};
    mouse_.redrawn = false;
    const GraphKind& k = model_.kind(model_.layout.currentKind);
    const QPoint p = e->position().toPoint();
    const bool inside = pixelToData(k, static_cast<float>(p.x()), static_cast<float>(p.y())).has_value();
    if (e->button() == Qt::RightButton) {
        mouse_.mode = MouseState::Mode::Readout;
        if (inside) {
            window->PBGraph1->setCursor(Qt::CrossCursor);
            drawReadout(window, p);
        } else {
            mouse_.mode = MouseState::Mode::None;
        }
    } else if (e->button() == Qt::LeftButton) {
        mouse_.mode = MouseState::Mode::Zoom;
        if (inside) {
            mouse_.start = p;
            window->PBGraph1->setCursor(Qt::UpArrowCursor);
        } else {
            mouse_.mode = MouseState::Mode::None;
        }
    }
}

void TFKVMainW::graphMouseMove(TFKVGraphic* window, QMouseEvent* e) {
    mouse_.outside = 0;
    if (window->tag() != model_.layout.currentWindow) return;
    const QPoint p = e->position().toPoint();
    const GraphKind& k = model_.kind(model_.layout.currentKind);
    const bool hasFrame = mouse_.frame != std::array<int, 4>{};
    if (mouse_.mode == MouseState::Mode::Zoom) {
        if (hasFrame) toggleFrame(window);
        mouse_.outside = outsideCode(k, static_cast<float>(p.x()), static_cast<float>(p.y()));
        const bool inside = mouse_.outside == 0;
        if (inside && mouse_.redrawn) {
            redrawCurrent();
            mouse_.redrawn = false;
            mouse_.start = p;
        }
        if (!inside && !mouse_.redrawn) {
            mouse_.redrawn = true;
            redrawCurrent();
        }
        if (inside && !mouse_.redrawn) {
            mouse_.frame = {mouse_.start.x(), p.x(), mouse_.start.y(), p.y()};
            toggleFrame(window);
            mouse_.lastEnd = p;
        }
    } else if (mouse_.mode == MouseState::Mode::Readout &&
               pixelToData(k, static_cast<float>(p.x()), static_cast<float>(p.y()))) {
        drawReadout(window, p);
    }
    if (mouse_.outside != 0) {
        if (window->PBGraph1->cursor().shape() == Qt::UpArrowCursor) window->Timer2->start();
        window->PBGraph1->setCursor(mouse_.outside <= 2 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    } else if (mouse_.mode == MouseState::Mode::Zoom) {
        window->Timer1->stop();
        window->Timer2->stop();
        window->PBGraph1->setCursor(Qt::UpArrowCursor);
    }
}

void TFKVMainW::graphTimer2(TFKVGraphic* window) { window->Timer1->start(); }

void TFKVMainW::graphTimer1(TFKVGraphic* window) {
    window->Timer2->stop();
    if (mouse_.outside == 0 || !hasCurrentWindow()) return;
    edgeScroll(model_.kind(model_.layout.currentKind), mouse_.outside);
    redrawCurrent();
}

void TFKVMainW::graphMouseUp(TFKVGraphic* window, QMouseEvent* e) {
    window->PBGraph1->setCursor(Qt::ArrowCursor);
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton && hasCurrentWindow()) {
        drawReadout(window, p);
    }
    const bool frameComplete = std::all_of(mouse_.frame.begin(), mouse_.frame.end(), [](int v) { return v != 0; });
    if (mouse_.mode == MouseState::Mode::Zoom && frameComplete && hasCurrentWindow()) {
        if (mouse_.outside == 0) {
            zoomToFrame(model_.kind(model_.layout.currentKind), mouse_.start.x(), mouse_.start.y(),
                        mouse_.lastEnd.x(), mouse_.lastEnd.y());
        }
        redrawCurrent();
    }
    mouse_.mode = MouseState::Mode::None;
}

// ---------------------------------------------------------------------------------------
// Configuration

void TFKVMainW::loadConfiguration(const std::string& path) {
    Timer2->stop();
    recordRects();
    if (fileExists(path)) {
        GraphModel probe = model_;
        probe.layout.windowCount = 0;
        const LayoutLoad loaded = loadLayout(probe, path);
        if (loaded.status == LayoutLoad::Status::Refused) {
            mrs::ui::TFErr1::showMessage(this, loaded.message);
        } else if (loaded.status == LayoutLoad::Status::Applied) {
            closeAllWindows();
            model_.kinds = probe.kinds;
            model_.layout = probe.layout;
            model_.layout.controlBarState = kBarClosed;
            createLayoutWindows(probe.layout.controlBarState == kBarFromLayout);
        }
    }
    setCheckMarks();
    Timer2->start();
}

void TFKVMainW::ReadConfClick() { loadConfiguration(configurationPath_); }

void TFKVMainW::LoadModelConfClick() {
    const mrs::ui::FileChoice choice =
        mrs::ui::FileDialog::open(this, QStringLiteral("Load configuration"), kLayoutFilter, mrs::startFolder() + "/");
    if (!choice.accepted) {
        setCheckMarks();
        return;
    }
    loadConfiguration(choice.path);
}

void TFKVMainW::saveConfiguration(const std::string& path) {
    takeRollFlagsFromMenu();
    model_.layout.mainWindowRect = rectOf(mrs::ui::placedFrame(this));
    if (controlBar_) model_.layout.controlBarRect = rectOf(mrs::ui::placedFrame(controlBar_));
    std::string error;
    // A file that cannot be written is said so, rather than passed over.
    if (!saveLayout(model_.layout, path, &error)) mrs::ui::TFErr1::showMessage(this, error);
}

void TFKVMainW::SaveCurrentConfClick() {
    redrawAllWindows();
    saveConfiguration(configurationPath_);
}

void TFKVMainW::SaveModelConfClick() {
    redrawAllWindows();
    const mrs::ui::FileChoice choice = mrs::ui::FileDialog::save(
        this, QStringLiteral("Save configuration"), kLayoutFilter, mrs::startFolder() + "/", QStringLiteral("kvg"));
    if (choice.accepted) saveConfiguration(choice.path);
}

void TFKVMainW::DefaultConfClick() {
    closeAllWindows();
    const QSize screen = screenSize();
    applyDefaultConfiguration(model_, screen.width(), screen.height());
    setCheckMarks();
    model_.layout.controlBarState = kBarClosed;
    const int n = windowCount();
    for (int i = n; i >= 1; --i) {
        createGraphWindow(i);
        model_.layout.currentWindow = i;
        if (i == n) openControlBar(kBarFromLayout);
    }
    for (int j = n; j >= 1; --j) {
        focusGraph(j);
        mrs::ui::placeByFrame(graphWindow(j), qrect(model_.slot(j).rect));
    }
    model_.layout.currentWindow = 1;
    model_.layout.currentKind = model_.slot(1).kind;
    if (controlBar_) seecontrbarClick();
    seemainwindClick();
}

// ---------------------------------------------------------------------------------------
// Loaders

void TFKVMainW::loaderCommand(bool results) {
    bool& used = results ? resultsDialogUsed_ : signalsDialogUsed_;
    std::string& lastFolder = results ? resultsFolder_ : signalsFolder_;
    // 1.-2. The dialog starts in the home folder, or in the folder of the data path of the
    // parameter file when it opens (whose three lines are kept for the rewrite).
    std::string folder = used && !lastFolder.empty() ? lastFolder : mrs::homeFolder();
    used = true;
    const std::string paramPath = parameterFile();
    const std::optional<std::string> paramText = readWholeFile(paramPath);
    std::vector<std::string> paramLines;
    if (paramText) {
        paramLines = splitLines(*paramText);
        paramLines.resize(std::max<std::size_t>(paramLines.size(), 3));
        folder = mrs::dialogFolder(paramLines[1]);
    }
    // 3.
    const mrs::ui::FileChoice choice =
        results ? mrs::ui::FileDialog::open(this, QStringLiteral("Open inversion results"), kResultsFilter, folder)
                : mrs::ui::FileDialog::open(this, QStringLiteral("Open signals"), kSignalsFilter, folder);
    if (!choice.accepted) return;
    lastFolder = mrs::dialogFolder(choice.path);
    // 4.
    const mrs::PathParts parts = mrs::splitPath(choice.path);
    const std::string chosen = results ? parts.drive + parts.folder + parts.name + ".qov" : choice.path;
    if (!readWholeFile(chosen)) {
        TFErrorMessage::showModal(this);
        return;
    }
    // 6. The load comes before the parameter file and the report: a load that fails has said
    // why and changes nothing (graphs, report pane, the data path the next run inverts).
    if (results) {
        if (!showResults(chosen)) return;
    } else {
        const LoadOutcome loaded = loadSignals(model_, chosen);
        if (loaded.status == LoadOutcome::Status::CouldNotOpen) {
            TFErrorMessage::showModal(this);
            return;
        }
        if (loaded.status == LoadOutcome::Status::Refused) {
            mrs::ui::TFErr1::showMessage(this, loaded.message);
            return;
        }
        if (!loaded.note.empty()) mrs::ui::TFErr1::showMessage(this, loaded.note);
        redrawAllWindows();
    }
    // 5. The data path of the parameter file follows the file loaded.
    const std::string dataPath = results ? withLastFour(chosen, ".inp") : parts.drive + parts.folder + parts.name + ".inp";
    if (paramText) {
        std::string error;
        if (!writeFileAtomic(paramPath, paramLines[0] + "\n" + dataPath + "\n" + paramLines[2] + "\n", &error)) {
            mrs::ui::TFErr1::showMessage(this, error);
        }
    }
    // 7. The report of the data set.
    const std::string reportPath = withLastFour(dataPath, ".qvi");
    const std::optional<std::string> report = readWholeFile(reportPath);
    if (!report) {
        mrs::ui::TFOpFile1::showFile(this, reportPath);
        return;
    }
    QStringList lines;
    for (const std::string& l : splitLines(*report)) lines << q(l);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFKVMainW::inversionresults1Click() { loaderCommand(true); }

void TFKVMainW::signals1Click() { loaderCommand(false); }

bool TFKVMainW::showResults(const std::string& resultsPath) {
    const LoadOutcome loaded = loadResults(model_, resultsPath);
    switch (loaded.status) {
        case LoadOutcome::Status::Loaded:
            if (!loaded.note.empty()) mrs::ui::TFErr1::showMessage(this, loaded.note);
            redrawAllWindows();
            return true;
        case LoadOutcome::Status::CouldNotOpen:
            TFErrorMessage::showModal(this);
            return false;
        case LoadOutcome::Status::Refused:
        case LoadOutcome::Status::SignalTableMissing:
            mrs::ui::TFErr1::showMessage(this, loaded.message);
            return false;
    }
    return false;
}

void TFKVMainW::RunInversionClick() {
#ifdef MRS_HAVE_INVERSION_UI
    mrs::inversionui::InversionRunHooks hooks;
    hooks.redrawGraphs = [this] { redrawAllWindows(); };
    hooks.showHelp = [this] { showHelpWindow(this); };
    hooks.showDataFilesMessage = [this] { TFErrorMessage::showModal(this); };
    const mrs::inversionui::InversionRunOutcome outcome = mrs::inversionui::runInversionCommand(this, hooks);
    if (!outcome.ran || outcome.errorCode != 0 || outcome.resultsPath.isEmpty()) return;
    if (!outcome.report.isEmpty()) Memo1->setPlainText(outcome.report.join(QLatin1Char('\n')));
    showResults(outcome.resultsPath.toStdString());
#endif
}

// ---------------------------------------------------------------------------------------
// Printing and pictures

void TFKVMainW::printGraphs(bool all) {
    mrs::inversion::RunParameters p;
    mrs::inversion::loadRunParameters(parameterFile(), p);
    PrintJob job;
    const QSize screen = screenSize();
    job.screenWidth = screen.width();
    job.screenHeight = screen.height();
    job.fitToPage = p.fitToPage == 1;
    job.header = p.printHeader;
    for (const QString& line : Memo1->toPlainText().split(QLatin1Char('\n'))) job.report.push_back(line.toStdString());
    job.graphFontHeight = kHeaderFont;
    const std::string pdf = options_.printPdfPath.empty() ? mrs::startFolder() + "/mrsinv_graphs.pdf"
                                                          : options_.printPdfPath;
    const bool printed = mrs::ui::PicturePrint::print(
        this,
        [&](QPrinter& printer) {
            printer.setFullPage(true);
            printer.setResolution(kPrintDpi);
            QPainter painter(&printer);
            mrs::ui::QPainterCanvas canvas(painter, kHeaderFont);
            job.pageWidth = printer.width();
            job.pageHeight = printer.height();
            if (all) {
                printAllGraphs(model_, canvas, job);
            } else {
                printSelectedGraph(model_, canvas, job);
            }
        },
        pdf);
    if (!printed) TFNoPrint::showModal(this);
    redrawAllWindows();
}

void TFKVMainW::PrSelGRClick() { printGraphs(false); }

void TFKVMainW::PrAllGRClick() { printGraphs(true); }

void TFKVMainW::configureimpression1Click() {
    TFConfImpr options(this);
    options.exec();
}

void TFKVMainW::PrinterSetupClick() { mrs::ui::setUpPage(this); }

void TFKVMainW::saveImage(bool all) {
    std::string folder = mrs::homeFolder();
    mrs::inversion::RunParameters p;
    if (mrs::inversion::loadRunParameters(parameterFile(), p)) folder = mrs::dialogFolder(p.dataPath);
    // The screen's size in its own pixels: where the desktop scales the windows, the picture
    // has the device pixels the screen shows, drawn sharp at that ratio.
    const QSize screen = screenSize();
    const qreal ratio = devicePixelRatioF();
    QImage image(QSize(qRound(screen.width() * ratio), qRound(screen.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        mrs::ui::QPainterCanvas canvas(painter, mrs::ui::kScreenFontHeight, &image);
        if (all) {
            drawAllGraphsImage(model_, canvas, screen.width(), screen.height(), screen.width(), screen.height());
        } else {
            drawSelectedGraphImage(model_, canvas, screen.width(), screen.height());
        }
    }
    if (all || hasCurrentWindow()) {
        const mrs::ui::FileChoice choice = mrs::ui::FileDialog::save(
            this, QStringLiteral("Save picture"), kPictureFilter, folder, QStringLiteral("bmp"));
        if (choice.accepted) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, endsWithNoCase(choice.path, ".png") ? "PNG" : "BMP");
            std::string error;
            if (!writeFileAtomic(choice.path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), &error)) {
                mrs::ui::TFErr1::showMessage(this, error);
            }
        }
    }
    redrawAllWindows();
}

void TFKVMainW::saveselGRClick() { saveImage(false); }

void TFKVMainW::saveallGRClick() { saveImage(true); }

}  // namespace mrs::graphsui
