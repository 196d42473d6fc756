# Runs first in an install: notes which of the install's folders are not there
# yet (VX_FOLDERS_MADE, relative to the prefix; "." is the prefix itself), so
# that uninstall.cmake takes away only the folders the install made.
cmake_policy(VERSION 3.25)
# A relative prefix is taken from the folder the install runs in, as the install takes it.
get_filename_component(VX_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(VX_ROOT "$ENV{DESTDIR}${VX_PREFIX}")
set(vx_folders . bin lib lib/velmora share share/velmora share/velmora/data share/applications
    share/mime share/mime/packages share/icons share/icons/hicolor)
foreach(size ${VX_ICON_SIZES})
  set(vx_size share/icons/hicolor/${size}x${size})
  list(APPEND vx_folders ${vx_size} ${vx_size}/apps ${vx_size}/mimetypes)
endforeach()
# Under DESTDIR every folder is new; the package that carries the files
# knows which are its own.
set(VX_FOLDERS_MADE "")
foreach(vx_folder ${vx_folders})
  if("$ENV{DESTDIR}" STREQUAL "" AND NOT IS_DIRECTORY "${VX_ROOT}/${vx_folder}")
    list(APPEND VX_FOLDERS_MADE ${vx_folder})
  endif()
endforeach()
# An install over an earlier one: what the earlier one made is still the install's.
if(EXISTS "${VX_ROOT}/lib/velmora/install_folders.txt")
  file(STRINGS "${VX_ROOT}/lib/velmora/install_folders.txt" vx_earlier)
  list(APPEND VX_FOLDERS_MADE ${vx_earlier})
  list(REMOVE_DUPLICATES VX_FOLDERS_MADE)
endif()
