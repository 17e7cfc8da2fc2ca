# Warnings that every target of ours builds with, clean.
function(tf_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough
    -Wformat=2 -Wmissing-declarations)
  if(TF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
