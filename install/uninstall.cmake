# Removes the install this file belongs to:
#   cmake -P <prefix>/lib/velmora/uninstall.cmake
# Takes away the install's files and the folders it made, and brings the file
# types and the desktop entries' cache of the prefix up to date. What the
# programs made for a user (data folder and settings) stays.
cmake_minimum_required(VERSION 3.25)
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(files_list "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
set(folders_list "${CMAKE_CURRENT_LIST_DIR}/install_folders.txt")
if(NOT EXISTS "${files_list}" OR NOT EXISTS "${folders_list}")
  message(FATAL_ERROR "Keine Installation in ${root}: ${files_list} fehlt")
endif()
file(STRINGS "${files_list}" files)
file(STRINGS "${folders_list}" folders)
foreach(f ${files})
  if(EXISTS "${root}/${f}" OR IS_SYMLINK "${root}/${f}")
    file(REMOVE "${root}/${f}")
  endif()
endforeach()

# A desktop database (the file types, the desktop entries): one that the
# install made and that nothing it serves is left in goes (REMOVE: the whole
# folder, or only the named cache); any other is made anew without the suite.
function(refresh_database folder pattern remove tool)
  set(dir "${root}/${folder}")
  if(NOT IS_DIRECTORY "${dir}")
    return()
  endif()
  file(GLOB left "${dir}/${pattern}")
  if(NOT left AND "${folder}" IN_LIST folders)
    if(remove)
      file(REMOVE "${dir}/${remove}")
    else()
      file(REMOVE_RECURSE "${dir}")
    endif()
  else()
    find_program(program_${tool} ${tool})
    if(program_${tool})
      execute_process(COMMAND ${program_${tool}} ${ARGN} "${dir}")
    endif()
  endif()
endfunction()
refresh_database(share/mime "packages/*.xml" "" update-mime-database)
refresh_database(share/applications "*.desktop" mimeinfo.cache update-desktop-database -q)

# The install's folders that are empty now, the deepest first.
list(SORT folders ORDER DESCENDING)
foreach(d ${folders})
  cmake_path(APPEND root "${d}" OUTPUT_VARIABLE path)
  cmake_path(NORMAL_PATH path)
  string(REGEX REPLACE "/$" "" path "${path}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(GLOB left "${path}/*" "${path}/.*")
    if(NOT left)
      file(REMOVE_RECURSE "${path}")
    endif()
  endif()
endforeach()
message(STATUS "Entfernt: ${root}")
