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

# With Ninja, moc's step is redone only when the headers it already knew of
# change; a source file added to the target later (a new subsystem folder)
# would be missed in an existing build tree. Every configure run (which is
# what adding a folder or a file causes) makes moc look again; moc itself
# still skips the headers that did not change.
function(tf_autogen_follows_sources target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  file(REMOVE ${binary_dir}/${target}_autogen/timestamp)
endfunction()
