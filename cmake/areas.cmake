# Which area may link which: the machine-readable form of the table in
# docs/architecture.md. quelmont_check_area_links() fails the configure step
# when a target_link_libraries line of an area names an area its row does
# not allow, or links Qt Widgets from an area without WIDGETS.
#
# quelmont_area(<area> [WIDGETS] [MAY_LINK <area>...])
# ANY in MAY_LINK lets the area link every other area (the program itself).

set(QUELMONT_AREA_RULES_FILE ${CMAKE_CURRENT_LIST_FILE})

function(quelmont_area area)
    cmake_parse_arguments(AREA "WIDGETS" "" "MAY_LINK" ${ARGN})
    set_property(GLOBAL PROPERTY QUELMONT_AREA_KNOWN_${area} TRUE)
    set_property(GLOBAL APPEND PROPERTY QUELMONT_AREA_ROWS ${area})
    set_property(GLOBAL PROPERTY QUELMONT_AREA_WIDGETS_${area} ${AREA_WIDGETS})
    set_property(GLOBAL PROPERTY QUELMONT_AREA_MAY_LINK_${area} "${AREA_MAY_LINK}")
endfunction()

# The areas without windows, which every window area may use.
set(QUELMONT_CORE_AREAS
    foundation users settings model persistence storage exchange documents reports receivables
    backup onboarding api session)

# Core: no widgets; they run in tests and on pool threads.
quelmont_area(foundation)
quelmont_area(users       MAY_LINK foundation)
quelmont_area(settings    MAY_LINK foundation)
quelmont_area(model       MAY_LINK foundation)
quelmont_area(persistence MAY_LINK model foundation)
quelmont_area(storage     MAY_LINK model foundation)
# The backup import reads the JSON data file inside a ".zqdb" backup.
quelmont_area(exchange    MAY_LINK model persistence foundation)
quelmont_area(documents   MAY_LINK model foundation)
quelmont_area(reports     MAY_LINK model foundation)
quelmont_area(receivables MAY_LINK model documents foundation)
quelmont_area(backup      MAY_LINK foundation settings persistence users)
quelmont_area(onboarding  MAY_LINK model users foundation)
quelmont_area(api         MAY_LINK model documents reports users settings foundation)
# The open house file and the installation around it: model, file, saving,
# backups, users, audit trail.
quelmont_area(session     MAY_LINK model persistence exchange backup users settings documents foundation)

# The widget foundation.
quelmont_area(ui WIDGETS MAY_LINK model foundation)

# Windows: the widget foundation and the core; another window area only
# where its row names it (a narrow interface, not its windows' insides).
quelmont_area(calendar_ui    WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(booking_ui     WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(masterdata_ui  WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
quelmont_area(documents_ui   WIDGETS MAY_LINK ui ${QUELMONT_CORE_AREAS})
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
