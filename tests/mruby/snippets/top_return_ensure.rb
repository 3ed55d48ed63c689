# A return at the top level inside a begin ends the script through its
# ensure clause, with no exception left behind.
begin
  puts "body"
  return
ensure
  puts "ensure"
end
puts "not here"
