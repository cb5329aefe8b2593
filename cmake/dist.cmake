# The distribution folder build/win64/dist, laid out as the installer expects it, and its
# zip (KumoyomiSaver.zip, the same files). Pictures and sounds are drawn by the native asset
# generator and the pictures packed into data.qda, their larger forms into data_large.qda, by
# the native tool (KUMOYOMI_NATIVE_TOOLS, built first by scripts/build).
set(KUMOYOMI_NATIVE_TOOLS "" CACHE PATH "build folder of the native tree (kumoyomi, kumoyomi_assetgen)")
set(dist ${CMAKE_BINARY_DIR}/dist)

# The names of the shipped files, from the list the programs use (base/shipped_files.h); a
# name without a rule below fails the build.
set(shipped_list ${CMAKE_SOURCE_DIR}/base/shipped_files.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${shipped_list})
file(STRINGS ${shipped_list} data_folder_row ENCODING UTF-8 REGEX "kDataFolder = u\"")
if(NOT data_folder_row MATCHES "= u\"([^\"]+)\"")
  message(FATAL_ERROR "${shipped_list}: no kDataFolder")
endif()
set(data_folder ${CMAKE_MATCH_1})
file(STRINGS ${shipped_list} shipped_rows ENCODING UTF-8 REGEX "\"; +// shipped")
set(dist_names)
foreach(row IN LISTS shipped_rows)
  if(NOT row MATCHES "= u\"([^\"]+)\".*// shipped( in data)?$")
    message(FATAL_ERROR "${shipped_list}: cannot read the row '${row}'")
  endif()
  if(CMAKE_MATCH_2)
    list(APPEND dist_names ${data_folder}/${CMAKE_MATCH_1})
  else()
    list(APPEND dist_names ${CMAKE_MATCH_1})
  endif()
endforeach()
set(dist_data ${dist}/${data_folder})
set(generated ${CMAKE_BINARY_DIR}/assets/generated)
set(assetgen ${KUMOYOMI_NATIVE_TOOLS}/kumoyomi_assetgen)
set(tool ${KUMOYOMI_NATIVE_TOOLS}/kumoyomi)

set(pictures Haikei.bmp ball0.bmp ball1.bmp ball2.bmp ball3.bmp)
foreach(i RANGE 0 15)
  list(APPEND pictures same${i}.bmp)
endforeach()
list(APPEND pictures bakuhatu.bmp Point1.bmp Point2.bmp)
foreach(i RANGE 0 11)
  list(APPEND pictures No${i}.bmp)
endforeach()
list(TRANSFORM pictures PREPEND ${generated}/ OUTPUT_VARIABLE picture_paths)

# The larger pictures (PNG at every shipped factor) go to their own folder, emptied first so
# that a factor no longer shipped leaves nothing behind; the stamp stands for its files.
set(large ${generated}/large)
add_custom_command(
  OUTPUT ${picture_paths} ${generated}/hit.wav ${generated}/seikai.wav ${generated}/mock.bmp ${generated}/contact.bmp
         ${generated}/kumoyomi.ico ${generated}/large.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${large}
  COMMAND ${assetgen} --preview --large ${large} ${generated}
  COMMAND ${CMAKE_COMMAND} -E touch ${generated}/large.stamp
  DEPENDS ${assetgen}
  COMMENT "Drawing the pictures and sounds")

add_custom_command(
  OUTPUT ${dist_data}/data.qda
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_data}
  COMMAND ${tool} qda pack ${dist_data}/data.qda ${picture_paths}
  DEPENDS ${tool} ${picture_paths}
  COMMENT "Packing data.qda")

# PNG is compressed already: the entries are stored.
add_custom_command(
  OUTPUT ${dist_data}/data_large.qda
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_data}
  COMMAND bash -c "export LC_ALL=C; exec \"$0\" qda pack \"$1\" --stored \"$2\"/*.png" ${tool} ${dist_data}/data_large.qda ${large}
  DEPENDS ${tool} ${generated}/large.stamp
  COMMENT "Packing data_large.qda"
  VERBATIM)

# Texts ship as UTF-8 with a byte-order mark and CR LF: Notepad reads that on every Windows
# language (a file without the mark it decodes with the ANSI code page, 1252 on an English
# Windows). Text that is not valid UTF-8 fails the build rather than shipping garbled.
function(kumoyomi_text out in)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_data}
    COMMAND bash -c "set -o pipefail; { printf '\\357\\273\\277' && iconv -f UTF-8 -t UTF-8 \"$0\" | sed 's/$/\\r/'; } > \"$1.tmp\" && mv \"$1.tmp\" \"$1\" || { rm -f \"$1.tmp\"; echo \"$0: not valid UTF-8\" >&2; exit 1; }" ${in} ${out}
    DEPENDS ${in} VERBATIM)
endfunction()
kumoyomi_text(${dist_data}/追加問題.txt ${CMAKE_SOURCE_DIR}/assets/texts/追加問題.txt)
kumoyomi_text(${dist}/ReadMe.txt ${CMAKE_SOURCE_DIR}/assets/texts/ReadMe.txt)

add_custom_command(
  OUTPUT ${dist_data}/hit.wav ${dist_data}/seikai.wav
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_data}
  COMMAND ${CMAKE_COMMAND} -E copy ${generated}/hit.wav ${generated}/seikai.wav ${dist_data}/
  DEPENDS ${generated}/hit.wav ${generated}/seikai.wav)

add_custom_command(
  OUTPUT ${dist}/くもよみセーバー.scr
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kumoyomi_scr> ${dist}/くもよみセーバー.scr
  DEPENDS kumoyomi_scr)

# The MP3 library beside the saver, which loads it from its own folder.
add_custom_command(
  OUTPUT ${dist}/VBMP3.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vbmp3> ${dist}/VBMP3.dll
  DEPENDS vbmp3)

add_custom_command(
  OUTPUT ${dist}/KumoyomiSaverSetUp.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kumoyomi_setup> ${dist}/KumoyomiSaverSetUp.exe
  DEPENDS kumoyomi_setup)

# The distribution layout beside the installer, and the installer (read from
# base/shipped_files.h above). Names relative to dist.
list(TRANSFORM dist_names PREPEND ${dist}/ OUTPUT_VARIABLE dist_files)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/KumoyomiSaver.zip
  COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/zip_folder.py ${CMAKE_BINARY_DIR}/KumoyomiSaver.zip ${dist} ${dist_names}
  DEPENDS ${dist_files} ${CMAKE_SOURCE_DIR}/cmake/zip_folder.py VERBATIM)
add_custom_target(dist DEPENDS ${dist_files} ${CMAKE_BINARY_DIR}/KumoyomiSaver.zip)

# The installer carries the SHA-256 of every file of its copy table, as made above, and
# installs only files that match (setup/shipped_digests.h). It cannot carry its own.
set(shipped_digests ${CMAKE_BINARY_DIR}/generated/shipped_digests.cpp)
set(shipped_files ${dist_files})
list(REMOVE_ITEM shipped_files ${dist}/KumoyomiSaverSetUp.exe)
add_custom_command(
  OUTPUT ${shipped_digests}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${KUMOYOMI_NATIVE_TOOLS}/kumoyomi_setup_digests ${dist} ${shipped_digests}
  DEPENDS ${shipped_files} ${KUMOYOMI_NATIVE_TOOLS}/kumoyomi_setup_digests
  COMMENT "Recording the digests of the shipped files")
