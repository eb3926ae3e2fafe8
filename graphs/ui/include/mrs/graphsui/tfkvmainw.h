// TFKVMainW: the main window of mrsinv ("QUARN 1D inversion"): the menus, the report pane
// Memo1 and the elapsed-time clock, and the owner of the graph model, the graph windows and
// the control bar. Every command runs to completion on the window's thread; the numerics of
// the graphs (limits, layout files, loaders, drawing, pages and pictures) are in the graphs
// core, which this window calls.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <QMainWindow>
#include <QPoint>
#include <QSize>

#include "mrs/graphs/graph_controls.h"
#include "mrs/graphs/graph_model.h"

class QAction;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;
class QTimer;

namespace mrs::graphsui {

class TFKVGraphic;
class TFKVGraphControl;

struct MainWindowOptions {
    int startWindowMs = 3000;  // TFStart; 0 shows none
    int exitWindowMs = 3000;   // TFExit; 0 shows none
    QSize screenSize;          // empty: the primary screen's size
    // The PDF file the print dialog proposes where the platform has no printer (empty: the
    // start folder's "mrsinv_graphs.pdf").
    std::string printPdfPath;
};

// Page resolution of the printouts (dots per inch): the header's fonts are sized in its dots.
inline constexpr int kPrintDpi = 600;

class TFKVMainW : public QMainWindow {
    Q_OBJECT
public:
    explicit TFKVMainW(MainWindowOptions options = {});
    ~TFKVMainW() override;

    mrs::graphs::GraphModel& model() { return model_; }
    int windowCount() const { return model_.layout.windowCount; }
    TFKVGraphic* graphWindow(int number) const;
    TFKVGraphControl* controlBar() const { return controlBar_; }
    QSize screenSize() const;
    // "00:59": hours and minutes of an elapsed time.
    static QString elapsedText(long long seconds);

    // "File"
    void inversionresults1Click();
    void signals1Click();
    void PrSelGRClick();
    void PrAllGRClick();
    void configureimpression1Click();
    void PrinterSetupClick();
    void saveselGRClick();
    void saveallGRClick();
    void KVGCloseGRAPHClick();
    void KVGCloseAllClick();
    void Exit1Click();
    // "Run "
    void RunInversionClick();
    // "Configuration"
    void ReadConfClick();
    void LoadModelConfClick();
    void SaveCurrentConfClick();
    void SaveModelConfClick();
    void DefaultConfClick();
    // "Graphics"
    void GraphicsItemClick(int kind);
    // "Windows"
    void NewGraphClick();
    void OpenContrWindowClick();
    void seemainwindClick();
    void seecontrbarClick();
    void CascadeGraphClick();
    void ArrangeGraphClick();
    void GRFClick(int entry);

    // Redraws windows n down to 1, each made current first.
    void redrawAllWindows();
    // The results loader with its messages; the windows are redrawn when it loads.
    // Loads results into the graphs and redraws them; false (with its message shown) when
    // the load failed, which changes nothing.
    bool showResults(const std::string& resultsPath);

    // Called by the graph windows.
    void paintGraph(int number);
    void graphActivated(int number);
    void graphClosed(TFKVGraphic* window);
    void graphMouseDown(TFKVGraphic* window, QMouseEvent* event);
    void graphMouseMove(TFKVGraphic* window, QMouseEvent* event);
    void graphMouseUp(TFKVGraphic* window, QMouseEvent* event);
    void graphTimer1(TFKVGraphic* window);
    void graphTimer2(TFKVGraphic* window);
    // Called by the control bar.
    void controlBarShown();
    void controlBarDeactivated();
    void controlBarClosed();
    void rollClick(int direction);
    void CBAutoClick();
    void zoomClick(mrs::graphs::ZoomButton button);
    void shiftClick(mrs::graphs::ShiftButton button);
    void BDataClick();
    void BUsersClick();
    void BMemPlusClick();
    void BMemMinusClick();

    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* ETime = nullptr;
    QTimer* Timer1 = nullptr;  // the clock
    QTimer* Timer2 = nullptr;  // window rectangles into the layout
    QMenu* MFile = nullptr;
    QMenu* MRun = nullptr;
    QMenu* MSetup = nullptr;
    QMenu* MGraphics = nullptr;
    QMenu* Windows1 = nullptr;
    QMenu* KVGFormActivate = nullptr;
    QAction* OpenContrWindow = nullptr;
    std::array<QAction*, mrs::graphs::kKindCount> graphicsItems{};
    std::array<QAction*, mrs::graphs::kMaxWindows + 1> GRF{};  // GRF[1] .. GRF[20]

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct MouseState {
        enum class Mode { None, Zoom, Readout } mode = Mode::None;
        QPoint start;
        std::array<int, 4> frame{};  // start x, end x, start y, end y; all 0: no frame
        QPoint lastEnd;
        int outside = 0;
        bool redrawn = false;
    };

    void buildMenus();
    QAction* item(QMenu* menu, const char* name, const QString& caption, void (TFKVMainW::*handler)(),
                  const QKeySequence& shortcut = {});
    void startUp();
    void Timer1Timer();
    void Timer2Timer();

    // Window management.
    TFKVGraphic* createGraphWindow(int number);
    void createLayoutWindows(bool openBar);
    void focusGraph(int number);
    void closeAllWindows();
    void openControlBar(int state);
    void drawWindow(int number);      // the kind of the slot, limits as they stand
    void redrawCurrent();             // ... of the current window, then its limits stored
    void setCheckMarks();
    void takeRollFlagsFromMenu();
    void recordRects();
    bool hasCurrentWindow() const;
    void paintOnBox(TFKVGraphic* window, const std::function<void(mrs::Canvas&)>& draw);
    void toggleFrame(TFKVGraphic* window);
    void drawReadout(TFKVGraphic* window, QPoint pointer);

    // Commands shared by two menu items.
    void loadConfiguration(const std::string& path);
    void saveConfiguration(const std::string& path);
    void printGraphs(bool all);
    void saveImage(bool all);
    void loaderCommand(bool results);

    MainWindowOptions options_;
    mrs::graphs::GraphModel model_;
    std::array<TFKVGraphic*, mrs::graphs::kMaxWindows + 1> windows_{};
    TFKVGraphControl* controlBar_ = nullptr;
    MouseState mouse_;
    std::string configurationPath_;
    long long startTime_ = 0;
    QSize rememberedScreen_;
    bool shown_ = false;
    bool closing_ = false;
    bool resultsDialogUsed_ = false;
    bool signalsDialogUsed_ = false;
    std::string resultsFolder_;
    std::string signalsFolder_;
};

}  // namespace mrs::graphsui
