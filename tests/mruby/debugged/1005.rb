$seen = "one"
$seen += " two"
$seen += " three"
