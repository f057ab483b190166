#pragma once

#include <QTest>

// The test classes of one folder share one program; each class registers
// how it runs, and the program's first argument picks the class, so that
// every class still runs in a process of its own.
namespace TestPrograms {

using Runner = int (*)(int argc, char *argv[]);

// Always true; its value initialises the registration.
bool add(const char *testClass, Runner run);

} // namespace TestPrograms

// As QTest's QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN, but
// registering the class instead of defining main().
#define QUELMONT_TEST_PROGRAM(TestObject, ...)                                                                 \
    static int quelmontRun##TestObject(int argc, char *argv[])                                                 \
    {                                                                                                          \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                   \
        __VA_ARGS__                                                                                            \
        TestObject tc;                                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                                  \
    }                                                                                                          \
    [[maybe_unused]] static const bool quelmontRegistered##TestObject =                                        \
        TestPrograms::add(#TestObject, quelmontRun##TestObject);

#define QUELMONT_TEST_MAIN(TestObject) QUELMONT_TEST_PROGRAM(TestObject, QTEST_MAIN_SETUP())
#define QUELMONT_TEST_GUILESS_MAIN(TestObject) QUELMONT_TEST_PROGRAM(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define QUELMONT_TEST_APPLESS_MAIN(TestObject) QUELMONT_TEST_PROGRAM(TestObject, (void)0;)
