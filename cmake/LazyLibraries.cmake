# Libraries loaded on first use (src/platform/lazy/LazyResolve.c).
#
# pv_lazy_libraries(<target> <name>...) makes the OBJECT library <target>:
# for each library name (as given to -l) one generated assembly file that
# defines every function the library exports as an entry jumping through a
# slot of the library's table, and the resolver those slots start at. A
# program links <target> instead of the libraries themselves, so that the
# dynamic loader neither maps nor relocates them at start; the first call of
# one of their functions opens the library. Only functions can be reached so:
# a program that uses a variable of such a library does not link (the
# linker names the variable), and the library must then stay a normal one.
# x86-64 only; elsewhere (or with PV_LAZY_LIBRARIES=OFF) <target> links the
# libraries normally.
# pv_lazy_part(<var> <text> <path>): the part of a tool's output over several
# files that belongs to <path>, from the line that names it ("<path>:" at a
# line's start) to the next file's or the end.
function(pv_lazy_part var text path)
  string(FIND "${text}" "\n${path}:" at)
  if(at LESS 0)
    message(FATAL_ERROR "pv_lazy_libraries: ${path} missing from the tools' output")
  endif()
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${text}" ${at} -1 part)
  # The next file's part begins after an empty line.
  string(FIND "${part}" "\n\n/" end)
  if(end GREATER_EQUAL 0)
    string(SUBSTRING "${part}" 0 ${end} part)
  endif()
  set(${var} "${part}" PARENT_SCOPE)
endfunction()
function(pv_lazy_libraries target)
  add_library(${target} OBJECT)
  if(NOT PV_LAZY_LIBRARIES OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    foreach(name ${ARGN})
      find_library(PV_LIB_${name} NAMES ${name} REQUIRED)
      target_link_libraries(${target} INTERFACE ${PV_LIB_${name}})
    endforeach()
    # An OBJECT library needs a source.
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/lazy/LazyResolve.c)
    return()
  endif()
  set(outdir ${CMAKE_BINARY_DIR}/generated/lazy)
  file(MAKE_DIRECTORY ${outdir})
  set(sources ${CMAKE_SOURCE_DIR}/src/platform/lazy/LazyResolve.c)
  set(paths "")
  foreach(name ${ARGN})
    find_library(PV_LIB_${name} NAMES ${name} REQUIRED)
    list(APPEND paths ${PV_LIB_${name}})
  endforeach()
  # The headers and exported symbols of all the libraries, read by one run
  # of each tool: a start of either costs about a tenth of a second.
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${paths} OUTPUT_VARIABLE dumps RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "pv_lazy_libraries: ${CMAKE_OBJDUMP} failed on ${paths}")
  endif()
  execute_process(COMMAND ${CMAKE_NM} -D --defined-only ${paths} OUTPUT_VARIABLE allsyms RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "pv_lazy_libraries: ${CMAKE_NM} failed on ${paths}")
  endif()
  foreach(name ${ARGN})
    set(path ${PV_LIB_${name}})
    string(MAKE_C_IDENTIFIER "${name}" id)
    set(out ${outdir}/lazy_${id}.S)
    # The generated file depends on the library's exported functions and
    # its name only; it is written again when the library changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    pv_lazy_part(dump "${dumps}" "${path}")
    string(REGEX MATCH "SONAME +([^ \n]+)" _ "${dump}")
    set(soname "${CMAKE_MATCH_1}")
    if(soname STREQUAL "")
      message(FATAL_ERROR "pv_lazy_libraries: no SONAME in ${path}")
    endif()
    pv_lazy_part(syms "${allsyms}" "${path}")
    # The lists are made by list operations, not by a loop over the
    # functions: a few libraries export thousands, and a loop of CMake
    # commands over them took seconds of every configure.
    string(REPLACE "\n" ";" functions "${syms}")
    # Strong functions only: weak ones are inline functions and template
    # instances (of the standard library above all) that the program makes
    # itself; an entry here would take their place.
    set(symbol "^[0-9a-fA-F]+ [Ti] ([A-Za-z_][A-Za-z0-9_]*)(@.*)?$")
    list(FILTER functions INCLUDE REGEX "${symbol}")
    list(TRANSFORM functions REPLACE "${symbol}" "\\1")
    list(FILTER functions EXCLUDE REGEX "^_ZN?K?(St|Sa|Ss|Si|So|Sd|9__gnu_cxx)")
    list(REMOVE_DUPLICATES functions)
    list(SORT functions)
    list(LENGTH functions count)
    if(count EQUAL 0)
      message(FATAL_ERROR "pv_lazy_libraries: ${path} exports no functions")
    endif()
    set(lib "pv_lazy_lib_${id}")
    set(slots "pv_lazy_slots_${id}")
    set(offsets "pv_lazy_names_${id}")
    # Per function f: its name (.Ln_f, among the library's names from
    # .Lstrings), the name's distance from .Lstrings (in the order of the
    # slots), its slot (.Ls_f, so that its index is its distance from the
    # first slot over 8), the entry jumping through the slot, and the path of
    # its first call (.Lr_f), which hands the index to the resolver. The
    # slots start empty (.bss) and the names are found by their distances:
    # neither table holds an address, so the dynamic loader has nothing to
    # relocate in them at start and their pages stay untouched until a call.
    list(TRANSFORM functions REPLACE "^(.+)$" ".Ln_\\1: .asciz \"\\1\"\n" OUTPUT_VARIABLE strings)
    list(TRANSFORM functions REPLACE "^(.+)$" "\t.long .Ln_\\1 - .Lstrings\n" OUTPUT_VARIABLE names)
    list(TRANSFORM functions REPLACE "^(.+)$" ".Ls_\\1: .zero 8\n" OUTPUT_VARIABLE slotinit)
    list(TRANSFORM functions REPLACE "^(.+)$"
      "\t.globl \\1\n\t.type \\1, @function\n\\1:\n\tcmpq $0, .Ls_\\1(%rip)\n\tje .Lr_\\1\n\tjmp *.Ls_\\1(%rip)\n\t.size \\1, .-\\1\n.Lr_\\1:\n\tpushq $((.Ls_\\1 - ${slots}) / 8)\n\tjmp .Lresolve\n"
      OUTPUT_VARIABLE stubs)
    string(JOIN "" strings ${strings})
    string(JOIN "" names ${names})
    string(JOIN "" slotinit ${slotinit})
    string(JOIN "" stubs ${stubs})
    set(s "/* Generated by cmake/LazyLibraries.cmake from ${soname}: do not edit. */\n")
    string(APPEND s "\t.section .note.GNU-stack,\"\",@progbits\n")
    # The names in a section of their own: strings of a mergeable section
    # may be moved by the linker, which would change their distances.
    string(APPEND s "\t.section .rodata.pvlazy.${id},\"a\",@progbits\n.Lsoname: .asciz \"${soname}\"\n.Lstrings:\n${strings}")
    # Both tables are named, with their sizes, in the program's symbols
    # (tests/shell/startup_process_test.cpp checks where they lie).
    string(APPEND s "\t.p2align 2\n${offsets}:\n${names}\t.size ${offsets}, .-${offsets}\n")
    string(APPEND s "\t.bss\n\t.p2align 3\n${slots}:\n${slotinit}\t.size ${slots}, .-${slots}\n")
    string(APPEND s "\t.data\n\t.p2align 3\n${lib}:\n\t.quad .Lsoname\n\t.quad .Lstrings\n\t.quad ${offsets}\n\t.quad ${slots}\n\t.quad 0\n")
    string(APPEND s "\t.globl ${lib}\n\t.hidden ${lib}\n")
    string(APPEND s "\t.text\n\t.p2align 4\n${stubs}")
    # The common path of the first call: the argument registers (and %al,
    # the vector count of a variadic call) are kept, the resolver finds the
    # function, and the call goes on to it as if made directly.
    string(APPEND s ".Lresolve:\n"
      "\tpushq %rbp\n\tmovq %rsp, %rbp\n"
      "\tpushq %rdi\n\tpushq %rsi\n\tpushq %rdx\n\tpushq %rcx\n\tpushq %r8\n\tpushq %r9\n\tpushq %rax\n\tpushq %r10\n"
      "\tsubq $136, %rsp\n")
    foreach(x RANGE 7)
      math(EXPR at "${x} * 16")
      string(APPEND s "\tmovdqu %xmm${x}, ${at}(%rsp)\n")
    endforeach()
    string(APPEND s "\tmovl 8(%rbp), %edi\n\tleaq ${lib}(%rip), %rsi\n\tcall PvLazyResolve@PLT\n\tmovq %rax, %r11\n")
    foreach(x RANGE 7)
      math(EXPR at "${x} * 16")
      string(APPEND s "\tmovdqu ${at}(%rsp), %xmm${x}\n")
    endforeach()
    string(APPEND s "\tleaq -64(%rbp), %rsp\n"
      "\tpopq %r10\n\tpopq %rax\n\tpopq %r9\n\tpopq %r8\n\tpopq %rcx\n\tpopq %rdx\n\tpopq %rsi\n\tpopq %rdi\n"
      "\tpopq %rbp\n\taddq $8, %rsp\n\tjmp *%r11\n")
    file(CONFIGURE OUTPUT ${out} CONTENT "${s}" @ONLY)
    # Compiled by the C compiler's rule, which goes through the compiler
    # cache (CMake gives assembly no launcher).
    # (The C flags that mean nothing to the assembler, the colours of the
    # diagnostics among them, are not warned about.)
    set(asmoptions "-x;assembler-with-cpp")
    if(CMAKE_C_COMPILER_ID MATCHES "Clang")
      list(APPEND asmoptions "-Wno-unused-command-line-argument")
    endif()
    set_source_files_properties(${out} PROPERTIES LANGUAGE C COMPILE_OPTIONS "${asmoptions}")
    list(APPEND sources ${out})
  endforeach()
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} INTERFACE ${CMAKE_DL_LIBS})
endfunction()
