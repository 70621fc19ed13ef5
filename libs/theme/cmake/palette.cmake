# cmake -DCOLORS=<@radix-ui/colors folder> -DOUTPUT=<file.cpp> -P palette.cmake
# Writes the palette's 1,512 hex strings as a C++ table: for each of the 31
# colours its light, dark, light alpha and dark alpha steps, then the black
# and white alpha scales. Opaque steps get "ff" appended, so every value is
# "#rrggbbaa"; only the sRGB block of each file is read (the display-p3
# block below it is left alone).
cmake_policy(VERSION 3.25)
set(names Gray Mauve Slate Sage Olive Sand Gold Bronze Brown Yellow Amber Orange Tomato Red Ruby Crimson Pink Plum
          Purple Violet Iris Indigo Blue Cyan Teal Jade Green Grass Lime Mint Sky)

# The twelve quoted values of one file as a C++ initialiser.
function(steps_text file values out)
  list(LENGTH values count)
  if(NOT count EQUAL 12)
    message(FATAL_ERROR "${file}: ${count} steps instead of 12")
  endif()
  list(JOIN values ", " joined)
  set(${out} "{ ${joined} }" PARENT_SCOPE)
endfunction()

function(read_steps file prefix out)
  file(STRINGS "${file}" lines REGEX "^  --${prefix}[0-9]+: #[0-9a-f]+;$")
  set(values)
  set(step 1)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^  --${prefix}([0-9]+): #([0-9a-f]+);$")
      message(FATAL_ERROR "unexpected line in ${file}: ${line}")
    endif()
    if(NOT CMAKE_MATCH_1 EQUAL step)
      message(FATAL_ERROR "${file}: step ${CMAKE_MATCH_1} where ${step} was expected")
    endif()
    set(hex "${CMAKE_MATCH_2}")
    string(LENGTH "${hex}" length)
    if(length EQUAL 6)
      string(APPEND hex "ff")
    elseif(NOT length EQUAL 8)
      message(FATAL_ERROR "${file}: bad colour #${hex}")
    endif()
    list(APPEND values "\"#${hex}\"")
    math(EXPR step "${step} + 1")
  endforeach()
  steps_text("${file}" "${values}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The black and white alpha files write rgba(c, c, c, alpha): alpha times 255,
# rounded half up, as the alpha byte.
function(read_rgba_steps file prefix byte out)
  file(STRINGS "${file}" lines REGEX "^  --${prefix}[0-9]+: rgba\\(")
  set(values)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^  --${prefix}[0-9]+: rgba\\([0-9]+, [0-9]+, [0-9]+, 0?\\.([0-9]+)\\);$")
      message(FATAL_ERROR "unexpected line in ${file}: ${line}")
    endif()
    set(fraction "${CMAKE_MATCH_1}000000")
    string(SUBSTRING "${fraction}" 0 6 fraction)
    # NOTE: a leading 1 keeps the leading zeros of the fraction from mattering.
    math(EXPR alpha "((1${fraction} - 1000000) * 255 + 500000) / 1000000" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" alpha "${alpha}")
    string(LENGTH "${alpha}" length)
    if(length EQUAL 1)
      set(alpha "0${alpha}")
    endif()
    string(TOLOWER "${alpha}" alpha)
    list(APPEND values "\"#${byte}${byte}${byte}${alpha}\"")
  endforeach()
  steps_text("${file}" "${values}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(body "")
foreach(name IN LISTS names)
  string(TOLOWER "${name}" lower)
  read_steps("${COLORS}/${lower}.css" "${lower}-" light)
  read_steps("${COLORS}/${lower}-dark.css" "${lower}-" dark)
  read_steps("${COLORS}/${lower}-alpha.css" "${lower}-a" light_alpha)
  read_steps("${COLORS}/${lower}-dark-alpha.css" "${lower}-a" dark_alpha)
  string(APPEND body "  { \"${name}\",\n    ${light},\n    ${dark},\n    ${light_alpha},\n    ${dark_alpha} },\n")
endforeach()
read_rgba_steps("${COLORS}/black-alpha.css" "black-a" "00" black)
read_rgba_steps("${COLORS}/white-alpha.css" "white-a" "ff" white)

file(WRITE "${OUTPUT}.tmp"
  "// Generated from the @radix-ui/colors package by palette.cmake; do not edit.\n"
  "#include \"theme/xpalette_hex.h\"\n\n"
  "namespace theme::xpalette_hex {\n\n"
  "const std::array<PaletteHex, 31> kColors { {\n${body}} };\n\n"
  "const Steps kBlackAlpha ${black};\n"
  "const Steps kWhiteAlpha ${white};\n\n"
  "}  // namespace theme::xpalette_hex\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
