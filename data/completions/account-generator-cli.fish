# fish completion for account-generator-cli

complete -c account-generator-cli -f
complete -c account-generator-cli -l letters -x -d 'Lowercase letters per account'
complete -c account-generator-cli -l hanzi -x -d 'Chinese characters per account'
complete -c account-generator-cli -l digits -x -d 'Digits per account'
complete -c account-generator-cli -s n -l count -x -d 'Number of accounts'
complete -c account-generator-cli -l domain -x -d 'Append "@DOMAIN" to every account'
complete -c account-generator-cli -s o -l output -r -F -d 'Write to a file instead of standard output'
complete -c account-generator-cli -s e -l encoding -x -a 'gbk cp936 windows-936 utf-8 utf8' -d 'Encoding of the lines'
complete -c account-generator-cli -s s -l seed -x -d 'Tick count read at every seeding'
complete -c account-generator-cli -s u -l unique -d 'Every account at most once'
complete -c account-generator-cli -l offset -x -d 'Skip the first accounts of the list'
complete -c account-generator-cli -l shard -x -d 'Write part I/N of the list'
complete -c account-generator-cli -s j -l jobs -x -d 'Threads that make the list'
complete -c account-generator-cli -l verify -r -F -d 'Check a file against the list instead of writing it'
complete -c account-generator-cli -s q -l quiet -d 'No progress bar'
complete -c account-generator-cli -s h -l help -d 'Show the help and exit'
complete -c account-generator-cli -s V -l version -d 'Show the version and exit'
