# Writes the Debian copyright file: the header without its comment lines,
# then the licence from LICENSE (after its title line) as the indented text
# of the last "License:" field, an empty line written as " .".
#   cmake -DHEADER=... -DLICENSE=... -DOUTPUT=... -P make_copyright.cmake
file(READ ${HEADER} header)
string(REGEX REPLACE "(^|\n)#[^\n]*" "" header "${header}")
string(STRIP "${header}" header)
string(APPEND header "\n")
file(READ ${LICENSE} licence)
# (REGEX REPLACE would anchor "^" again after each match: cut the title off by hand.)
string(FIND "${licence}" "\n\n" title_end)
math(EXPR body_start "${title_end} + 2")
string(SUBSTRING "${licence}" ${body_start} -1 licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${OUTPUT} "${header} ${licence}\n")
