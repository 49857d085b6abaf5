// One QApplication for the whole test program. On Linux it uses the offscreen platform, so that no
// display is needed and no user settings or fonts of a desktop session come into play. A Windows
// build uses Windows' own platform, the one its users see (under Wine on an X server of the test
// run's own: Wine hands no QT_ variables to Windows programs, so the choice cannot come from outside).

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
#ifndef _WIN32
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#ifdef _WIN32
        // The tests answer the save dialog themselves, which they can do only with Qt's own dialog;
        // the program itself shows Windows' dialog.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
        app_ = new QApplication(argc_, argv_);
        // Closing a test's window must not end anything.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[18] = "tarvelo_tests_app";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace
