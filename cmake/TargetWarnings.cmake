# The warnings every target of the project is built with; ACCOUNTS_WERROR
# (on in CI) makes them errors.
option(ACCOUNTS_WERROR "Treat compiler warnings as errors" OFF)

function(account_generator_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>:-Wall -Wextra>
    $<$<AND:$<BOOL:${ACCOUNTS_WERROR}>,$<COMPILE_LANG_AND_ID:CXX,GNU,Clang>>:-Werror>)
endfunction()
