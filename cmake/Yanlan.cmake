# yanlan_library(<folder> <deps...>): one static library per source folder, named after it
function(yanlan_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(yanlan_${name} STATIC ${sources})
  target_include_directories(yanlan_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(yanlan_${name} PUBLIC ${ARGN})
endfunction()

# yanlan_tests(<deps...>): every tst_*.cpp of the folder is one Qt Test executable and one CTest test
function(yanlan_tests)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(file ${tests})
    get_filename_component(name ${file} NAME_WE)
    add_executable(${name} ${file})
    target_link_libraries(${name} PRIVATE yanlan_testsupport Qt6::Test ${ARGN})
    # a test includes its own .moc, so the target's moc compilation unit is empty: loading the
    # precompiled headers (over 100 MB) for it would cost more than the rest of its compile
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;YANLAN_BUILD_DIR=${CMAKE_BINARY_DIR}"
      TIMEOUT 600)
  endforeach()
endfunction()

# ---- Precompiled headers ----
#
# The Qt and standard headers almost every source includes are compiled once per tree, in two
# sets: one for code without widgets and one with them. Every C++ target of the project that
# links Qt reuses one of the two (yanlan_precompile_all at the end of the top CMakeLists.txt),
# so a new library, tool or test gets them without a line of its own.
#
# A precompiled header is only valid for sources compiled with the same flags and with the
# macros the header saw defined the same way. Every target gets the same global options and
# -fPIC from Qt; the two hosts below link Qt6::Core alone, so the only macros they define
# (QT_CORE_LIB, QT_NO_DEBUG) are defined in every target that links Qt. The headers of the
# other Qt modules are reached by include path only: none of them reads a QT_*_LIB macro.
# QtTest does (QT_WIDGETS_LIB, the test's own folders), so it stays out.
option(YANLAN_PCH "Precompile the Qt and standard headers" ON)

set(YANLAN_PCH_CORE_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <limits>
  <memory> <optional> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QLocale> <QMap> <QObject> <QProcess> <QRegularExpression> <QSet> <QString>
  <QStringList> <QTemporaryDir> <QTimer> <QVariant> <QVector>
  <QSqlDatabase> <QSqlError> <QSqlQuery>)
set(YANLAN_PCH_WIDGET_HEADERS
  <QApplication> <QCheckBox> <QGroupBox> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit>
  <QPushButton> <QTableView> <QVBoxLayout> <QWidget>)

# One host target per set: a library of an empty source that owns the precompiled header.
function(_yanlan_pch_host name)
  set(source ${PROJECT_BINARY_DIR}/generated/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// owns the precompiled headers the project's targets reuse\n")
  endif()
  add_library(${name} STATIC ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE Qt6::Core)
  foreach(module ${ARGN})
    target_include_directories(${name} PRIVATE
      $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()

if(YANLAN_PCH)
  _yanlan_pch_host(yanlan_pch_core Sql)
  target_precompile_headers(yanlan_pch_core PRIVATE ${YANLAN_PCH_CORE_HEADERS})
  _yanlan_pch_host(yanlan_pch_widgets Sql Gui Widgets)
  target_precompile_headers(yanlan_pch_widgets PRIVATE
    ${YANLAN_PCH_CORE_HEADERS} ${YANLAN_PCH_WIDGET_HEADERS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # gcc quietly parses the headers instead when a precompiled one does not fit: say so
    add_compile_options(-Winvalid-pch)
  endif()
endif()

# Sets <out> to "widgets" when <target> links Qt's widgets (through any of the project's own
# libraries), to "core" when it links Qt otherwise, and to "" when it does not link Qt.
function(_yanlan_qt_use target out)
  set(use "")
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^Qt6::(Widgets|Charts|OpenGLWidgets)$")
      set(${out} widgets PARENT_SCOPE)
      return()
    elseif(current MATCHES "^Qt6::")
      set(use core)
    elseif(TARGET ${current})
      get_target_property(imported ${current} IMPORTED)
      if(imported)
        continue()
      endif()
      get_target_property(links ${current} LINK_LIBRARIES)
      get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
      foreach(link IN LISTS links interface)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(link AND NOT link MATCHES "-NOTFOUND$")
          list(APPEND pending ${link})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${use} PARENT_SCOPE)
endfunction()

# Gives every C++ target defined under <dir> that links Qt and has no headers of its own the
# set of precompiled headers that fits it.
function(yanlan_precompile_all dir)
  if(NOT YANLAN_PCH)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^yanlan_pch_")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    _yanlan_qt_use(${target} use)
    if(use)
      set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM yanlan_pch_${use})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    yanlan_precompile_all(${subdir})
  endforeach()
endfunction()
