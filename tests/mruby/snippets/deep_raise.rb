def deep(n)
  n == 0 ? raise("deep") : deep(n - 1)
end
deep(60)
