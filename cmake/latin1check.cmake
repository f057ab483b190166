# Refuses QLatin1String / QLatin1StringView / QLatin1Char literals that hold
# anything but ASCII. The sources are UTF-8, so such a literal is read as
# the Latin-1 form of its UTF-8 bytes ("bestÃ¤tigung") and never equals the
# text it was written as.
#
#   cmake -DROOT=<folder> [-DFOLDERS="src;tests;bench"] -P latin1check.cmake
#
# Fails naming every file and line. Folders named "latin1check" are left
# out: they hold the check's own test cases.
cmake_minimum_required(VERSION 3.16)
if(NOT DEFINED ROOT)
    message(FATAL_ERROR "latin1check: ROOT is not set")
endif()
if(NOT DEFINED FOLDERS)
    set(FOLDERS src tests bench)
endif()
set(files)
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE found LIST_DIRECTORIES false "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
    list(APPEND files ${found})
endforeach()
set(problems)
foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${ROOT}" "${file}")
    if(shown MATCHES "(^|/)latin1check/")
        continue()
    endif()
    file(STRINGS "${file}" lines ENCODING UTF-8 REGEX "QLatin1(String|StringView|Char)\\(")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "QLatin1(String|StringView|Char)\\((\"[^\"]*\"|'[^']*')" literals "${line}")
        foreach(literal IN LISTS literals)
            # Anything outside tab and printable ASCII: a byte of UTF-8.
            if(literal MATCHES "[^\t -~]")
                string(STRIP "${line}" text)
                list(APPEND problems "  ${shown}: ${text}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Latin-1 literals with non-ASCII text (write QStringLiteral or u\"\"_qs):\n${text}")
endif()
