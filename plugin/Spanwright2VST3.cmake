# The VST3 deliverable: Spanwright2.vst3 in the build folder, installed into the user's ~/.vst3.
# The test suite builds a second copy with a construction probe (tests/vst3), from the same list of sources.
set(SPANWRIGHT_VST3_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/Spanwright2.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Spanwright2MakePlug.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Spanwright2VST3.cpp
  CACHE INTERNAL "")
set(SPANWRIGHT_VST3_LIBRARIES spanwright_core iplug_core CACHE INTERNAL "")

# The bundle identifier is read from the identity record so that the two cannot disagree.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/Spanwright2Identity.h id_line REGEX "kVst3BundleId = \"[^\"]+\"")
string(REGEX REPLACE ".*kVst3BundleId = \"([^\"]+)\".*" "\\1" id_value "${id_line}")
set(SPANWRIGHT_VST3_BUNDLE_ID ${id_value} CACHE INTERNAL "")

# Whatever the editor needs at run time (images, font) lies in resources/ and goes into Contents/Resources.
file(GLOB SPANWRIGHT_VST3_RESOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/*.png ${CMAKE_SOURCE_DIR}/resources/*.ttf
  ${CMAKE_SOURCE_DIR}/resources/OFL.txt)  # the font travels with its licence
set(SPANWRIGHT_VST3_RESOURCES ${SPANWRIGHT_VST3_RESOURCES} CACHE INTERNAL "")

vst3_add_bundle(Spanwright2_vst3
  NAME Spanwright2
  DIRECTORY ${CMAKE_BINARY_DIR}
  INFO_PLIST ${CMAKE_SOURCE_DIR}/resources/Info.plist.in
  BUNDLE_ID ${SPANWRIGHT_VST3_BUNDLE_ID}
  VERSION ${PROJECT_VERSION}
  SOURCES ${SPANWRIGHT_VST3_SOURCES}
  RESOURCES ${SPANWRIGHT_VST3_RESOURCES}
  DEFINITIONS SPANWRIGHT_API_VST3
  LIBRARIES ${SPANWRIGHT_VST3_LIBRARIES})
target_compile_options(Spanwright2_vst3 PRIVATE -ffp-contract=off -fno-fast-math)

# Installed for the user running the install (~ is taken at install time, not when configuring), or with an
# install prefix into the system-wide VST3 folder under it. An old copy is replaced whole so that no stale file
# survives. DESTDIR is honoured by file(INSTALL), which also lists every file in install_manifest.txt. Every
# user may read it, whatever the installer's umask: a host loads the module, it never runs it.
get_target_property(spanwright_vst3_bundle Spanwright2_vst3 VST3_BUNDLE_DIR)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"\")
    if(\"\$ENV{HOME}\" STREQUAL \"\")
      message(FATAL_ERROR \"HOME is not set: no ~/.vst3 to install into (--prefix /usr/local installs system-wide)\")
    endif()
    set(dest \"\$ENV{HOME}/.vst3\")
  else()
    set(dest \"\${CMAKE_INSTALL_PREFIX}/lib/vst3\")
  endif()
  if(NOT EXISTS \"\$ENV{DESTDIR}\${dest}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${dest}\")
    file(CHMOD \"\$ENV{DESTDIR}\${dest}\" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${dest}/Spanwright2.vst3\")
  file(INSTALL \"${spanwright_vst3_bundle}\" DESTINATION \"\${dest}\" MESSAGE_NEVER
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  message(STATUS \"Installed: \$ENV{DESTDIR}\${dest}/Spanwright2.vst3\")
")
