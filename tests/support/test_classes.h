#pragma once

#include <QApplication>
#include <QTest>

namespace kivo::test {

template <class Test> int runTestClass(int argc, char** argv) {
    Test test;
    return QTest::qExec(&test, argc, argv);
}

// Runs several test classes of one test program in turn, each as QTEST_MAIN
// runs its one class; the program fails when any of them does.
template <class... Tests> int runTestClasses(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int failures = 0;
    ((failures += runTestClass<Tests>(argc, argv)), ...);
    return failures;
}

} // namespace kivo::test
