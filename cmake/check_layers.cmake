# Fails when a source file includes a header of a layer it may not use (docs/architecture.md).
# Run by the build (target ucp_layer_check): cmake -DUCP_ROOT=<source dir> -P check_layers.cmake
#
# Each rule names a folder and, after "=", the include prefixes its files may use (separated by
# commas); a file follows the rule of the longest folder that holds it. Includes without a folder
# ("fake_tool.h") are the folder's own. Tests and fuzz targets may include anything they test.
set(rules
  "model_access=model_access/"
  "model_tool=model_access/,model_tool/"
  "model_tool/graph=model_tool/graph/"
  "model_tool/formats=model_access/,model_tool/graph/,model_tool/formats/"
  "report=model_access/,report/"
  "analysis=model_access/,report/,analysis/"
  "diagram=model_access/,report/,analysis/,diagram/"
  "site=model_access/,report/,analysis/,diagram/,site/"
  "main_window=model_access/,report/,analysis/,diagram/,main_window/"
  "cli=model_access/,report/,analysis/,diagram/,site/,cli/,model_tool/stand_in_tool.h"
  "app=main_window/,model_tool/stand_in_tool.h"
  "bench=model_access/,report/,main_window/,model_tool/stand_in_tool.h")

set(violations "")
foreach(rule IN LISTS rules)
  string(REGEX REPLACE "=.*" "" folder "${rule}")
  string(REGEX REPLACE "^[^=]*=" "" allowed "${rule}")
  string(REPLACE "," ";" allowed "${allowed}")
  file(GLOB_RECURSE sources RELATIVE "${UCP_ROOT}" "${UCP_ROOT}/${folder}/*.h"
       "${UCP_ROOT}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    # The longest matching folder decides: skip files that a more specific rule covers.
    set(covered FALSE)
    foreach(other IN LISTS rules)
      string(REGEX REPLACE "=.*" "" otherFolder "${other}")
      string(LENGTH "${folder}" length)
      string(LENGTH "${otherFolder}" otherLength)
      if(otherLength GREATER length AND source MATCHES "^${otherFolder}/")
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    file(STRINGS "${UCP_ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/[^\"]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" header "${line}")
      set(ok FALSE)
      foreach(prefix IN LISTS allowed)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND violations "  ${source}: includes \"${header}\" (${folder}/ may include ${allowed})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "layer rules broken (see docs/architecture.md):\n${violations}")
endif()
