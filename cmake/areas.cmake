# Which area may link which: the machine-readable form of the table in
# docs/architecture.md. quelmont_check_area_links() fails the configure step
# when a target_link_libraries line of an area names an area its row does
# not allow, or links Qt Widgets from an area without WIDGETS.
# quelmont_check_program_links() holds the test programs of tests/<area> and
# the benches to the same rows.
#
# quelmont_area(<area> [WIDGETS] [MAY_LINK <area>...] [TESTS_MAY_LINK <area>...])
# ANY in MAY_LINK lets the area link every other area (the program itself).
# TESTS_MAY_LINK: what the area's tests link beyond its row, for a reason the
# row says; never a window area for a core area.

set(QUELMONT_AREA_RULES_FILE ${CMAKE_CURRENT_LIST_FILE})

function(quelmont_area area)
    cmake_parse_arguments(AREA "WIDGETS" "" "MAY_LINK;TESTS_MAY_LINK" ${ARGN})
    set_property(GLOBAL PROPERTY QUELMONT_AREA_KNOWN_${area} TRUE)
    set_property(GLOBAL APPEND PROPERTY QUELMONT_AREA_ROWS ${area})
    set_property(GLOBAL PROPERTY QUELMONT_AREA_WIDGETS_${area} ${AREA_WIDGETS})
    set_property(GLOBAL PROPERTY QUELMONT_AREA_MAY_LINK_${area} "${AREA_MAY_LINK}")
    set_property(GLOBAL PROPERTY QUELMONT_AREA_TESTS_MAY_LINK_${area} "${AREA_TESTS_MAY_LINK}")
endfunction()

# The areas without windows, which every window area may use.
set(QUELMONT_CORE_AREAS
    foundation users settings model persistence storage exchange documents reports receivables
    backup onboarding api session)

# Core: no widgets; they run in tests and on pool threads.
quelmont_area(foundation)
quelmont_area(users       MAY_LINK foundation)
quelmont_area(settings    MAY_LINK foundation)
# Its tests check what reaches the audit trail through the session's bridge.
quelmont_area(model       MAY_LINK foundation TESTS_MAY_LINK session)
quelmont_area(persistence MAY_LINK model foundation)
# Its tests hold the SQLite form against the JSON data file.
quelmont_area(storage     MAY_LINK model foundation TESTS_MAY_LINK persistence)
# The backup import reads the JSON data file inside a ".zqdb" backup.
quelmont_area(exchange    MAY_LINK model persistence foundation)
quelmont_area(documents   MAY_LINK model foundation)
quelmont_area(reports     MAY_LINK model foundation)
quelmont_area(receivables MAY_LINK model documents foundation)
quelmont_area(backup      MAY_LINK foundation settings persistence users)
quelmont_area(onboarding  MAY_LINK model users foundation)
# Its field table is checked against every other form that writes records.
quelmont_area(api         MAY_LINK model documents reports users settings foundation
                          TESTS_MAY_LINK storage persistence exchange)
# The open house file and the installation around it: model, file, saving,
# backups, users, audit trail.
# Its read-only test sends REST writes to the gate it installs.
quelmont_area(session     MAY_LINK model persistence exchange backup users settings documents foundation
                          TESTS_MAY_LINK api)

# The widget foundation.
quelmont_area(ui WIDGETS MAY_LINK model foundation)

# Windows: the widget foundation and the core; another window area only
# where its row names it (a narrow interface, not its windows' insides).
quelmont_area(calendar_ui    WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(booking_ui     WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(masterdata_ui  WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
# Its print dialogs' tests print a report beside the documents.
quelmont_area(documents_ui   WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS} TESTS_MAY_LINK reports_ui)
quelmont_area(receivables_ui WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS} documents_ui)
quelmont_area(reports_ui     WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS} documents_ui)
quelmont_area(settings_ui    WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS} documents_ui)
quelmont_area(users_ui       WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(backup_ui      WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(onboarding_ui  WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(exchange_ui    WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(api_ui         WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})

# main(), the main window and the windows' part of the session.
quelmont_area(app WIDGETS MAY_LINK ANY)

# The timing program (bench/): its benches drive the main window and the
# windows around it, as main() does.
quelmont_area(bench WIDGETS MAY_LINK ANY)

# The shared test harness: the test programs' main() and helpers. It links
# Qt Widgets for the helpers that find a window's buttons; a core area's
# tests have Qt Widgets through it and through nothing else.
set(QUELMONT_TEST_HARNESS testsupport testmain)

# quelmont_check_area_links(<area>...)
#
# Reads the link lines of each area's target (PUBLIC, PRIVATE and INTERFACE)
# and stops the configure step with every link the table does not allow.
function(quelmont_check_area_links)
    set(areas ${ARGN})
    set(problems)
    foreach(area IN LISTS areas)
        if(NOT TARGET ${area})
            continue()
        endif()
        get_property(known GLOBAL PROPERTY QUELMONT_AREA_KNOWN_${area})
        if(NOT known)
            list(APPEND problems "  ${area}: has no row in the table")
            continue()
        endif()
        get_property(widgets GLOBAL PROPERTY QUELMONT_AREA_WIDGETS_${area})
        get_property(allowed GLOBAL PROPERTY QUELMONT_AREA_MAY_LINK_${area})
        get_target_property(direct ${area} LINK_LIBRARIES)
        get_target_property(interface ${area} INTERFACE_LINK_LIBRARIES)
        set(links)
        foreach(item IN LISTS direct interface)
            # A private link of a static library reaches the interface as
            # $<LINK_ONLY:name>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
            list(APPEND links "${item}")
        endforeach()
        list(REMOVE_DUPLICATES links)
        foreach(item IN LISTS links)
            if(item MATCHES "^Qt[0-9]*::Widgets$")
                if(NOT widgets)
                    list(APPEND problems "  ${area} links ${item}, but it is a core area without widgets")
                endif()
            elseif(item IN_LIST areas AND NOT item STREQUAL area)
                if(NOT "ANY" IN_LIST allowed AND NOT item IN_LIST allowed)
                    list(APPEND problems "  ${area} links ${item}, which its row does not allow")
                endif()
            endif()
        endforeach()
    endforeach()
    if(problems)
        list(JOIN problems "\n" text)
        message(FATAL_ERROR
            "Area links against the table in ${QUELMONT_AREA_RULES_FILE} "
            "(see docs/architecture.md):\n${text}")
    endif()
endfunction()

# quelmont_area_programs(<row> [DIRECTORY <folder>] [<target>...])
#
# Holds programs to a row of the table: the targets named and every
# executable the folder makes (the folder's test programs and the child
# programs they start). quelmont_check_program_links() checks them.
function(quelmont_area_programs row)
    cmake_parse_arguments(PROGRAMS "" "DIRECTORY" "" ${ARGN})
    set(programs ${PROGRAMS_UNPARSED_ARGUMENTS})
    if(PROGRAMS_DIRECTORY)
        get_property(targets DIRECTORY ${PROGRAMS_DIRECTORY} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "EXECUTABLE")
                list(APPEND programs ${target})
            endif()
        endforeach()
    endif()
    foreach(program IN LISTS programs)
        set_property(GLOBAL APPEND PROPERTY QUELMONT_AREA_PROGRAMS ${program})
        set_property(GLOBAL PROPERTY QUELMONT_AREA_PROGRAM_ROW_${program} ${row})
    endforeach()
endfunction()

# quelmont_check_program_links(<area>...)
#
# Stops the configure step with every link of those programs that their row
# does not allow. A program may link its row's own area, what the row allows
# and the row's TESTS_MAY_LINK; one of a core row no window area, whatever
# the row says, and Qt Widgets only through the test harness. The links are
# followed through the test helper libraries, so a helper is no way round;
# an area's own links are quelmont_check_area_links()'s.
function(quelmont_check_program_links)
    set(areas ${ARGN})
    set(problems)
    get_property(programs GLOBAL PROPERTY QUELMONT_AREA_PROGRAMS)
    foreach(program IN LISTS programs)
        get_property(row GLOBAL PROPERTY QUELMONT_AREA_PROGRAM_ROW_${program})
        get_property(known GLOBAL PROPERTY QUELMONT_AREA_KNOWN_${row})
        if(NOT known)
            list(APPEND problems "  ${program}: ${row} has no row in the table")
            continue()
        endif()
        get_property(widgets GLOBAL PROPERTY QUELMONT_AREA_WIDGETS_${row})
        get_property(allowed GLOBAL PROPERTY QUELMONT_AREA_MAY_LINK_${row})
        get_property(extra GLOBAL PROPERTY QUELMONT_AREA_TESTS_MAY_LINK_${row})
        list(APPEND allowed ${row} ${extra})
        # Entries "target|helper it was reached through|under the harness".
        set(queue "${program}||0")
        set(seen "${program}|0")
        while(queue)
            list(POP_FRONT queue entry)
            string(REPLACE "|" ";" entry "${entry}")
            list(GET entry 0 target)
            list(GET entry 1 via)
            list(GET entry 2 harness)
            get_target_property(direct ${target} LINK_LIBRARIES)
            get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
            foreach(item IN LISTS direct interface)
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
                if(item STREQUAL "" OR item MATCHES "-NOTFOUND$" OR item MATCHES "^::@")
                    continue()
                endif()
                set(through "")
                if(via)
                    set(through " through ${via}")
                endif()
                if(item MATCHES "^Qt[0-9]*::Widgets$")
                    if(NOT widgets AND NOT harness)
                        list(APPEND problems "  ${program} (${row}) links ${item}${through}, but ${row} is a core area without widgets")
                    endif()
                elseif(item IN_LIST areas)
                    get_property(window GLOBAL PROPERTY QUELMONT_AREA_WIDGETS_${item})
                    if(window AND NOT widgets)
                        list(APPEND problems "  ${program} (${row}) links ${item}${through}, a window area, but ${row} is a core area")
                    elseif(NOT "ANY" IN_LIST allowed AND NOT item IN_LIST allowed)
                        list(APPEND problems "  ${program} (${row}) links ${item}${through}, which the row of ${row} does not allow")
                    endif()
                elseif(TARGET ${item})
                    get_target_property(imported ${item} IMPORTED)
                    if(imported)
                        continue()
                    endif()
                    set(under ${harness})
                    if(item IN_LIST QUELMONT_TEST_HARNESS)
                        set(under 1)
                    endif()
                    if(NOT "${item}|${under}" IN_LIST seen)
                        list(APPEND seen "${item}|${under}")
                        set(next ${via})
                        if(NOT next)
                            set(next ${item})
                        endif()
                        list(APPEND queue "${item}|${next}|${under}")
                    endif()
                endif()
            endforeach()
        endwhile()
    endforeach()
    if(problems)
        list(REMOVE_DUPLICATES problems)
        list(JOIN problems "\n" text)
        message(FATAL_ERROR
            "Links of test programs and benches against the table in ${QUELMONT_AREA_RULES_FILE} "
            "(see docs/architecture.md):\n${text}")
    endif()
endfunction()
