# Writes a C++ source holding every SQL file under SCHEMA_DIR and every file
# of its demo/dados and demo/tabdef folders (relative name -> content), so that the demo and the
# tests need no files beside the program.
file(GLOB_RECURSE files RELATIVE ${SCHEMA_DIR} ${SCHEMA_DIR}/*.sql ${SCHEMA_DIR}/demo/dados/* ${SCHEMA_DIR}/demo/tabdef/*)
list(SORT files)
set(body "")
foreach(f ${files})
  file(READ ${SCHEMA_DIR}/${f} content)
  string(LENGTH "${content}" n)
  set(chunks "")
  # Raw strings are split in pieces to stay below compilers' literal limits.
  set(pos 0)
  while(pos LESS n)
    string(SUBSTRING "${content}" ${pos} 12000 piece)
    string(APPEND chunks "R\"qsql(${piece})qsql\" ")
    math(EXPR pos "${pos} + 12000")
  endwhile()
  if(chunks STREQUAL "")
    set(chunks "\"\"")
  endif()
  string(APPEND body "    {\"${f}\", std::string(${chunks})},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "#include \"database/schema.hpp\"\n\nnamespace quirana {\n\nconst std::map<std::string, std::string>& schemaFiles() {\n  static const std::map<std::string, std::string> files = {\n${body}  };\n  return files;\n}\n\n}  // namespace quirana\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
