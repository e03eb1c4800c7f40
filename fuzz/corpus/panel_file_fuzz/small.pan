# a comment
panel CLAIM area=20 fields=3
title "Claim entry"
text 1 1 "Revenue line"
field tob offset=0 width=3 at=2,20 kind=number input label="Type of bill"
field cbsa offset=3 width=5 at=3,20 kind=text input label="CBSA code"
key "Alt+S" "Price"
end
