# Run by cmake --install: the desktop entries with the installed programs' paths, then the
# desktop's caches for the new MIME types and entries. The caches are left to the packaging
# tools when installing into a staging folder (DESTDIR).

# The dialog quotes a program path for an Exec line the same way (desktop_association.cpp).
function(zintra_exec_argument program out)
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

set(prefix "${CMAKE_INSTALL_PREFIX}")
zintra_exec_argument("${prefix}/${ZINTRA_BINDIR}/zncomp" ZNCOMP_EXEC)
zintra_exec_argument("${prefix}/${ZINTRA_BINDIR}/znrun" ZNRUN_EXEC)
foreach(entry zintra-zncomp zintra-znrun)
  configure_file("${ZINTRA_DESKTOP_TEMPLATES}/${entry}.desktop.in"
                 "${ZINTRA_STAGING}/${entry}.desktop" @ONLY)
  file(INSTALL "${ZINTRA_STAGING}/${entry}.desktop"
       DESTINATION "${prefix}/${ZINTRA_DATADIR}/applications")
endforeach()

if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
find_program(update_mime update-mime-database)
if(update_mime)
  execute_process(COMMAND "${update_mime}" "${prefix}/${ZINTRA_DATADIR}/mime"
                  OUTPUT_QUIET ERROR_QUIET)
endif()
find_program(update_desktop update-desktop-database)
if(update_desktop)
  execute_process(COMMAND "${update_desktop}" "${prefix}/${ZINTRA_DATADIR}/applications"
                  OUTPUT_QUIET ERROR_QUIET)
endif()
