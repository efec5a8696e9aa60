# What Debian asks of every binary package besides its programs: the copyright file and the
# changelog (changelog.gz: the packages are native ones) in /usr/share/doc/<package>, the
# changelog and the manual pages compressed reproducibly (gzip -n: no name or time inside).
find_program(GZIP_PROGRAM gzip REQUIRED)

# SOURCE_DATE_EPOCH, when set, dates the changelog, so the package builds the same twice.
string(TIMESTAMP CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(UPDATEDECK_COMPRESSED_DOCS)
function(updatedeck_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
    set(UPDATEDECK_COMPRESSED_DOCS ${UPDATEDECK_COMPRESSED_DOCS} ${output} PARENT_SCOPE)
endfunction()

foreach(component IN ITEMS updatedeck simulators)
    set(PACKAGE updatedeck)
    if(component STREQUAL "simulators")
        set(PACKAGE updatedeck-simulators)
    endif()
    set(changelog ${CMAKE_BINARY_DIR}/debian-docs/${PACKAGE}/changelog)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${changelog} @ONLY)
    updatedeck_gzip(${changelog} ${changelog}.gz)
    install(FILES ${changelog}.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
            DESTINATION share/doc/${PACKAGE} COMPONENT ${component})
endforeach()

foreach(page IN LISTS UPDATEDECK_MAN_PAGES)
    get_filename_component(name ${page} NAME)
    updatedeck_gzip(${page} ${CMAKE_BINARY_DIR}/debian-docs/man/${name}.gz)
    install(FILES ${CMAKE_BINARY_DIR}/debian-docs/man/${name}.gz DESTINATION share/man/man1)
endforeach()

add_custom_target(updatedeck_debian_docs ALL DEPENDS ${UPDATEDECK_COMPRESSED_DOCS})
if(TARGET updatedeck_man)
    add_dependencies(updatedeck_debian_docs updatedeck_man)
endif()
