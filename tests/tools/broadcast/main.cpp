// The editor's tests run without a display; the font and colour dialogs are answered as input
// boxes, as under VORN_DIALOGS.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("VORN_DIALOGS", "answers", 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
