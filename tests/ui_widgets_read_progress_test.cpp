// The configuration read's progress bar: its steps wait for the window's next frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "config_transfer.h"
#include "read_progress_bar.h"

namespace qlx::ui {
namespace {

class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The read's steps often arrive together (one hand-over from the link's thread): painting each
// at once, as QProgressBar does, held up the home page after the start-up read by a paint and a
// flush to the screen per command.
TEST(ReadProgressBarTest, StepsArrivingTogetherArePaintedOnceWithTheNextFrame) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new ReadProgressBar(&window);
    layout->addWidget(bar);
    window.resize(400, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    PaintCounter counter;
    bar->installEventFilter(&counter);
    for (int done = 1; done <= kConfigReadCommands; ++done) {
        bar->commandDone(done);
    }
    EXPECT_EQ(counter.paints, 0) << "a step was painted at once";
    EXPECT_EQ(bar->value(), kConfigReadCommands);

    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1) << "the steps were not painted together with the next frame";
}

}  // namespace
}  // namespace qlx::ui
