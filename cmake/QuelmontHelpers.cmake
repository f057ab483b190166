# quelmont_add_test(<TestName> SOURCES a.cpp [b.cpp] LIBS lib... [LABELS area] [OWN_MAIN])
#
# One Qt Test class per test, each run in a process of its own, headless and
# with its own HOME, so per-user files (users.json, audit_log.json,
# QSettings) never touch the developer's real ones. The classes of a folder
# are built into one program, "<folder>_tests", whose first argument names
# the class to run (tests/support/testmain.h); a folder of 30 classes then
# links once instead of 30 times. Classes that link other areas than the
# folder's first go into "<folder>_tests2", "<folder>_tests3" and so on.
# OWN_MAIN: the file has a main() of its own and becomes a program of its own.
option(QUELMONT_TEST_PROGRAM_PER_FOLDER "One test program for each test folder" ON)

function(quelmont_add_test name)
    cmake_parse_arguments(QT "OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(QT_OWN_MAIN)
        add_executable(${name} ${QT_SOURCES})
        quelmont_test_program_setup(${name} OWN_MAIN)
        set(program ${name})
        set(command ${name})
    elseif(QUELMONT_TEST_PROGRAM_PER_FOLDER)
        # Classes that link the same areas share a program, so no class
        # links, and may include, an area its own list does not name; Qt
        # modules and test helpers are shared freely.
        get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
        set(libs)
        foreach(lib IN LISTS QT_LIBS)
            if(lib IN_LIST QUELMONT_AREAS)
                list(APPEND libs ${lib})
            endif()
        endforeach()
        list(SORT libs)
        list(REMOVE_DUPLICATES libs)
        string(MD5 key "${libs}")
        get_property(keys DIRECTORY PROPERTY QUELMONT_TEST_LINK_SETS)
        list(FIND keys ${key} index)
        if(index EQUAL -1)
            list(LENGTH keys index)
            set_property(DIRECTORY APPEND PROPERTY QUELMONT_TEST_LINK_SETS ${key})
        endif()
        if(index EQUAL 0)
            set(program ${folder}_tests)
        else()
            math(EXPR number "${index} + 1")
            set(program ${folder}_tests${number})
        endif()
        if(NOT TARGET ${program})
            add_executable(${program})
            quelmont_test_program_setup(${program})
        endif()
        # Helper sources several classes list are built once.
        get_target_property(listed ${program} SOURCES)
        list(REMOVE_ITEM QT_SOURCES ${listed})
        target_sources(${program} PRIVATE ${QT_SOURCES})
        set(command ${program} ${name})
    else()
        add_executable(${name} ${QT_SOURCES})
        quelmont_test_program_setup(${name})
        set(program ${name})
        set(command ${name} ${name})
    endif()
    target_link_libraries(${program} PRIVATE Qt6::Test ${QT_LIBS})
    set_property(GLOBAL PROPERTY QUELMONT_TEST_PROGRAM_${name} ${program})
    set_property(GLOBAL PROPERTY QUELMONT_TEST_COMMAND_${name} ${command})
    add_test(NAME ${name} COMMAND ${command})
    quelmont_test_environment(${name} "${QT_LABELS}")
endfunction()

# What every test program has: the main() that picks the class (unless
# OWN_MAIN), the shared helpers, the folder's data paths.
function(quelmont_test_program_setup program)
    cmake_parse_arguments(SETUP "OWN_MAIN" "" "" ${ARGN})
    if(NOT SETUP_OWN_MAIN)
        target_link_libraries(${program} PRIVATE testmain)
    endif()
    if(TARGET testsupport)
        target_link_libraries(${program} PRIVATE testsupport)
    endif()
    target_compile_definitions(${program} PRIVATE
        QUELMONT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        QUELMONT_TESTS_DIR="${PROJECT_SOURCE_DIR}/tests")
    set_property(TARGET ${program} PROPERTY AUTOMOC_EXECUTABLE ${QUELMONT_TEST_MOC})
    quelmont_precompile(${program})
endfunction()

# The moc the test programs run (cmake/moc-test-source.sh.in).
get_target_property(QUELMONT_MOC Qt6::moc IMPORTED_LOCATION)
if(NOT QUELMONT_MOC)
    get_target_property(QUELMONT_MOC Qt6::moc IMPORTED_LOCATION_RELEASE)
endif()
set(QUELMONT_TEST_MOC ${PROJECT_BINARY_DIR}/moc-test-source.sh)
configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-test-source.sh.in ${QUELMONT_TEST_MOC} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# quelmont_test_program(<out-var> <TestName>)
#
# The target that builds a test: for settings of the test's own build
# (definitions, include folders, dependencies). In a folder's program they
# hold for the folder's other classes too.
function(quelmont_test_program out name)
    get_property(program GLOBAL PROPERTY QUELMONT_TEST_PROGRAM_${name})
    if(NOT program)
        message(FATAL_ERROR "quelmont_test_program: no test ${name}")
    endif()
    set(${out} ${program} PARENT_SCOPE)
endfunction()

# quelmont_add_test_run(<name> <TestName> [ENVIRONMENT var=value...])
#
# One more run of a test's class under its own name, with its environment
# and these variables on top.
function(quelmont_add_test_run name test)
    cmake_parse_arguments(RUN "" "" "ENVIRONMENT" ${ARGN})
    get_property(command GLOBAL PROPERTY QUELMONT_TEST_COMMAND_${test})
    add_test(NAME ${name} COMMAND ${command})
    get_test_property(${test} ENVIRONMENT environment)
    get_test_property(${test} LABELS labels)
    # Its own home: the runs may go side by side.
    string(REPLACE "/home/${test}" "/home/${name}" environment "${environment}")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment};${RUN_ENVIRONMENT}" LABELS "${labels}" TIMEOUT 300)
endfunction()

# quelmont_precompile(<target>)
#
# The target's files start from one precompiled copy of the Qt headers.
function(quelmont_precompile target)
    if(QUELMONT_PCH)
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled.h)
    endif()
endfunction()

# quelmont_test_environment(<test> <labels>)
#
# A headless run with its own HOME, so per-user files (users.json,
# audit_log.json, QSettings) never touch the developer's real ones, and the
# sanitiser settings of the build.
function(quelmont_test_environment name labels)
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT 300)
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
    if(QUELMONT_SANITIZE)
        # Stack traces for undefined behaviour as well; use after return and
        # the order of static initialisation are checked too.
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
    endif()
    if(QUELMONT_SANITIZE_THREAD)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
    endif()
endfunction()

# quelmont_add_thread_test(<name> <test target> <test function>...)
#
# In a thread-sanitiser build only: the chosen functions of a test, those
# that call our code from several threads. Whole test executables cannot run
# there, as the sanitiser cannot follow how Qt starts a child process.
function(quelmont_add_thread_test name target)
    if(NOT QUELMONT_SANITIZE_THREAD)
        return()
    endif()
    get_property(command GLOBAL PROPERTY QUELMONT_TEST_COMMAND_${target})
    add_test(NAME ${name} COMMAND ${command} ${ARGN})
    quelmont_test_environment(${name} thread)
endfunction()

# quelmont_export_headers(<target>)
#
# Makes the headers of the calling folder includable as "<folder>/x.h" for
# the target and whatever links it, and nothing else: the include root is a
# folder of the build tree that holds just a link to this one source folder.
# An include of an area the target does not link therefore fails to build.
function(quelmont_export_headers target)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    if(NOT EXISTS ${root}/${folder})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
    quelmont_precompile(${target})
endfunction()


# quelmont_use_german_locale(<test target>)
#
# The test gets QUELMONT_TEST_LOCALES, a folder holding de_DE.UTF-8 made by
# localedef at build time; a test sets LOCPATH to it, so the system needs no
# generated German locale. When localedef is missing the folder stays empty
# and the test fails on setlocale.
function(quelmont_use_german_locale target)
    set(folder ${PROJECT_BINARY_DIR}/test-locales)
    if(NOT TARGET quelmont_test_locale_de)
        add_custom_command(OUTPUT ${folder}/de_DE.UTF-8/LC_NUMERIC
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND sh -c "localedef -i de_DE -f UTF-8 '${folder}/de_DE.UTF-8' || true"
            COMMENT "Making the German test locale"
            VERBATIM)
        add_custom_target(quelmont_test_locale_de DEPENDS ${folder}/de_DE.UTF-8/LC_NUMERIC)
    endif()
    add_dependencies(${target} quelmont_test_locale_de)
    target_compile_definitions(${target} PRIVATE QUELMONT_TEST_LOCALES="${folder}")
endfunction()
