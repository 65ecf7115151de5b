# Sources are picked up by folder, so adding a file needs no edit of a build file.
# A test/ folder inside holds that library's test side (the UI test driver, the access
# structs of the test hooks): it is left out here and built only into the test-only
# library (tolvane_test_side_sources).
function(tolvane_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found RELATIVE ${CMAKE_SOURCE_DIR}/${dir} CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found EXCLUDE REGEX "(^|/)test/")
    list(TRANSFORM found PREPEND ${CMAKE_SOURCE_DIR}/${dir}/)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The sources of the test/ folders inside the given folders.
function(tolvane_test_side_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found RELATIVE ${CMAKE_SOURCE_DIR}/${dir} CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(FILTER found INCLUDE REGEX "(^|/)test/")
    list(TRANSFORM found PREPEND ${CMAKE_SOURCE_DIR}/${dir}/)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
