# A return from a block at the top level ends the script, through the
# ensure clauses of the blocks, methods and top level it leaves.
def through(pr)
  pr.call
  puts "not here"
ensure
  puts "ensure of through"
end
begin
  [1, 2].each do |i|
    puts "block #{i}"
    next if i < 2
    begin
      through(Proc.new { return })
    ensure
      puts "ensure of the block"
    end
  end
  puts "not here either"
ensure
  puts "ensure of the top level"
end
puts "nor here"
